// CMesh: the lazy update, bounds, vertex normals, one-rings and interpolation.
#include "toolbox/CMesh.h"

#include "toolbox/ForEachSlice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace
{

constexpr int kUpdateSteps = 6;

// Triangles per slice of the vertex normals. The slices are fixed by the triangle count alone, so that the
// sums (and their rounding) do not depend on the number of cores; starting a slice costs about as much as
// the normals of a few hundred triangles.
constexpr std::size_t kTrianglesPerSlice = 16384;

// The face normals of one slice of set triangles added into their corners: sums[v - first] for the
// vertices first .. last - 1 that the slice uses. A scattered slice (vertices far apart) keeps no sums.
struct CNormalSlice
{
    std::size_t first = 0;
    std::size_t last = 0;
    bool scattered = false;
    std::vector<Toolbox::CVector<float>> sums;
};

// Calls visit(a, b, c) with the corners of every set triangle from first to last - 1; a triangle is set when
// its corners are all vertices (as CMesh::IsTriangleSet).
template <class Visit>
void ForEachSetTriangle(const std::vector<TRI>& triangles, std::size_t vertexCount, std::size_t first,
                        std::size_t last, Visit&& visit)
{
    const auto limit = static_cast<unsigned>(vertexCount);
    for (std::size_t t = first; t < last; ++t)
    {
        const TRI& triangle = triangles[t];
        const auto a = static_cast<unsigned>(triangle.GetVertex(0));
        const auto b = static_cast<unsigned>(triangle.GetVertex(1));
        const auto c = static_cast<unsigned>(triangle.GetVertex(2));
        if (a < limit && b < limit && c < limit)
            visit(a, b, c);
    }
}

// Adds the face normal of every set triangle from first to last - 1 into sums at its corners, offset by
// offset.
template <class Sums>
void AddFaceNormals(const std::vector<Toolbox::CPoint<float>>& vertices, const std::vector<TRI>& triangles,
                    std::size_t first, std::size_t last, std::size_t offset, Sums& sums)
{
    ForEachSetTriangle(triangles, vertices.size(), first, last,
                       [&](unsigned a, unsigned b, unsigned c)
                       {
                           Toolbox::CVector<float> faceNormal;
                           faceNormal.SetTriangleNormal(vertices[a], vertices[b], vertices[c]);
                           sums[a - offset] += faceNormal;
                           sums[b - offset] += faceNormal;
                           sums[c - offset] += faceNormal;
                       });
}

// One slice of the vertex normals: finds the range of vertices that its set triangles use and, unless it is
// scattered (longer than the slice's corners), adds their face normals into sums over that range.
void SumSliceNormals(const std::vector<Toolbox::CPoint<float>>& vertices, const std::vector<TRI>& triangles,
                     std::size_t first, std::size_t last, CNormalSlice& slice)
{
    auto low = static_cast<unsigned>(vertices.size());
    unsigned high = 0;
    ForEachSetTriangle(triangles, vertices.size(), first, last,
                       [&](unsigned a, unsigned b, unsigned c)
                       {
                           low = std::min({low, a, b, c});
                           high = std::max({high, a, b, c});
                       });
    if (low > high)
        return; // no set triangle: an empty range
    if (high - low + 1 > 3 * (last - first))
    {
        slice.scattered = true;
        return;
    }
    slice.first = low;
    slice.last = static_cast<std::size_t>(high) + 1;
    slice.sums.assign(slice.last - slice.first, Toolbox::CVector<float>());
    AddFaceNormals(vertices, triangles, first, last, slice.first, slice.sums);
}

bool IsValidPoint(const Toolbox::CPoint<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

bool CMesh::Update(CProgressManager progress)
{
    const int pending = m_pendingFlags;
    progress.SetProgress(1, kUpdateSteps);
    if (pending & kUpdateBounds)
    {
        progress.SetText("Computing data boundaries");
        ComputeBounds();
    }
    progress.SetProgress(2, kUpdateSteps);
    if (pending & kUpdateVertexNormals)
    {
        progress.SetText("Computing vertex normals");
        ComputeVertexNormals();
    }
    progress.SetProgress(3, kUpdateSteps);
    if (pending & kUpdateSmoothNormals)
        progress.SetText("Computing smooth normals");
    progress.SetProgress(4, kUpdateSteps);
    if (pending & kUpdatePatchCurvature)
    {
        progress.SetText("Computing patch curvature");
        ComputePatchCurvature();
    }
    progress.SetProgress(5, kUpdateSteps);
    const bool curvatureOnDemand = (m_enabledFlags & kCurvatureOnDemand) != 0;
    if ((pending & kUpdateCurvature) && !curvatureOnDemand)
    {
        progress.SetText("Computing curvature");
        ComputeCurvature();
    }
    if ((pending & kUpdateRenderBuffers) || !HasRenderBuffers())
    {
        progress.SetText("Updating rendering buffers");
        UpdateRenderBuffers();
    }
    const bool answer = progress.SetProgress(kUpdateSteps, kUpdateSteps);
    m_pendingFlags = curvatureOnDemand ? (pending & kUpdateCurvature) : 0;
    return answer;
}

bool CMesh::EnsureCurvature(const CProgressManager& progress)
{
    if (m_pendingFlags & kUpdateCurvature)
    {
        // Bounds and normals first; a mesh that computes curvature in its update is done after this.
        if (m_pendingFlags & ~kUpdateCurvature)
            Update(CProgressManager());
        if ((m_pendingFlags & kUpdateCurvature) && !ComputeCurvature(progress))
            return false;
        m_pendingFlags &= ~kUpdateCurvature;
    }
    return !m_curvature.empty() && m_curvature.size() == static_cast<std::size_t>(GetVertexCount());
}

void CMesh::ComputeBounds()
{
    if (m_vertices.empty())
        return;
    const auto firstValid = std::find_if(m_vertices.begin(), m_vertices.end(), IsValidPoint);
    // Without a finite vertex the bounds are the origin: an infinite box would leave nothing to frame.
    const Toolbox::CPoint<float> start =
        firstValid != m_vertices.end() ? *firstValid : Toolbox::CPoint<float>(0.0f, 0.0f, 0.0f);
    float low[3] = {start.x, start.y, start.z};
    float high[3] = {start.x, start.y, start.z};
    for (const Toolbox::CPoint<float>& p : m_vertices)
    {
        if (!IsValidPoint(p))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    m_bounds = Toolbox::CBoundingBox(low[0], high[0], low[1], high[1], low[2], high[2]);
}

void CMesh::ComputeVertexNormal(int index, Toolbox::CVector<float>& normal) const
{
    Toolbox::CVector<float> sum;
    if (index >= 0 && index < GetVertexCount())
    {
        EnsureKnotLists();
        const int triangleCount = GetTriangleCount();
        for (const int t : m_knots[index].GetTriangleList())
        {
            if (t < 0 || t >= triangleCount || !IsTriangleSet(t))
                continue;
            const TRI& triangle = m_triangles[t];
            Toolbox::CVector<float> faceNormal;
            faceNormal.SetTriangleNormal(m_vertices[triangle.GetVertex(0)], m_vertices[triangle.GetVertex(1)],
                                         m_vertices[triangle.GetVertex(2)]);
            sum += faceNormal;
        }
        sum.Normalize();
    }
    normal = sum;
}

void CMesh::ComputeVertexNormals()
{
    const std::size_t vertexCount = m_vertices.size();
    const std::size_t triangleCount = m_triangles.size();
    if (m_vertexNormals.size() != vertexCount)
        m_vertexNormals.resize(vertexCount);
    // Each slice of triangles adds its face normals into sums of its own over the range of vertices it
    // uses (neighbouring triangles of a mesh mostly use neighbouring vertices, so the ranges are short);
    // then each vertex adds its slices' sums in slice order. No vertex-to-triangle lists are needed.
    const std::size_t sliceCount = (triangleCount + kTrianglesPerSlice - 1) / kTrianglesPerSlice;
    std::vector<CNormalSlice> slices(sliceCount);
    ForEachSlice(sliceCount, 1,
                 [&](std::size_t firstSlice, std::size_t lastSlice)
                 {
                     for (std::size_t s = firstSlice; s < lastSlice; ++s)
                         SumSliceNormals(m_vertices, m_triangles, s * kTrianglesPerSlice,
                                         std::min(triangleCount, (s + 1) * kTrianglesPerSlice), slices[s]);
                 });
    const bool anyScattered =
        std::any_of(slices.begin(), slices.end(), [](const CNormalSlice& slice) { return slice.scattered; });
    ForEachSlice(vertexCount, kTrianglesPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t v = first; v < last; ++v)
                         m_vertexNormals[v] = Toolbox::CVector<float>();
                     for (const CNormalSlice& slice : slices)
                     {
                         const std::size_t to = std::min(last, slice.last);
                         for (std::size_t v = std::max(first, slice.first); v < to; ++v)
                             m_vertexNormals[v] += slice.sums[v - slice.first];
                     }
                     if (!anyScattered)
                         for (std::size_t v = first; v < last; ++v)
                             m_vertexNormals[v].Normalize();
                 });
    if (!anyScattered)
        return;
    // Scattered slices (vertices in no order near their triangles') add into the normals directly, one after
    // the other: sums over their long ranges would cost more than the normals themselves.
    for (std::size_t s = 0; s < sliceCount; ++s)
        if (slices[s].scattered)
            AddFaceNormals(m_vertices, m_triangles, s * kTrianglesPerSlice,
                           std::min(triangleCount, (s + 1) * kTrianglesPerSlice), 0, m_vertexNormals);
    ForEachSlice(vertexCount, kTrianglesPerSlice,
                 [this](std::size_t first, std::size_t last)
                 {
                     for (std::size_t v = first; v < last; ++v)
                         m_vertexNormals[v].Normalize();
                 });
}

bool CMesh::GetOneRing(int index, std::set<int>* neighbours, bool accumulate) const
{
    if (!neighbours || index < 0 || index >= GetVertexCount())
        return false;
    if (!accumulate)
        neighbours->clear();
    EnsureKnotLists();
    const CKnot& knot = m_knots[index];
    if (knot.GetTriangleCount() == 0)
        return false;
    const int triangleCount = GetTriangleCount();
    for (const int t : knot.GetTriangleList())
    {
        if (t < 0 || t >= triangleCount || !IsTriangleSet(t))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const int vertex = m_triangles[t].GetVertex(k);
            if (vertex != index)
                neighbours->insert(vertex);
        }
    }
    return !neighbours->empty();
}

bool CMesh::GetOneRing(int index, std::vector<int>& neighbours) const
{
    neighbours.clear();
    if (index < 0 || index >= GetVertexCount())
        return false;
    EnsureKnotLists();
    const int triangleCount = GetTriangleCount();
    for (const int t : m_knots[index].GetTriangleList())
    {
        if (t < 0 || t >= triangleCount || !IsTriangleSet(t))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const int vertex = m_triangles[t].GetVertex(k);
            if (vertex != index)
                neighbours.push_back(vertex);
        }
    }
    std::sort(neighbours.begin(), neighbours.end());
    neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
    return !neighbours.empty();
}

void CMesh::GetEdgeAngles(int i, int j, float& angle0, float& angle1) const
{
    angle0 = 0.0f;
    angle1 = 0.0f;
    const int vertexCount = GetVertexCount();
    if (i < 0 || i >= vertexCount || j < 0 || j >= vertexCount)
        return;
    EnsureKnotLists();
    const CKnot::TriangleList others = m_knots[j].GetTriangleList();
    const int triangleCount = GetTriangleCount();
    float angles[2] = {0.0f, 0.0f};
    int found = 0;
    for (const int t : m_knots[i].GetTriangleList())
    {
        if (t < 0 || t >= triangleCount || !IsTriangleSet(t))
            continue;
        if (std::find(others.begin(), others.end(), t) == others.end())
            continue;
        const TRI& triangle = m_triangles[t];
        int corner = 0;
        if (!triangle.FindCorner(i, &corner))
            continue;
        const Toolbox::CPoint<float>& apex = m_vertices[i];
        const Toolbox::CVector<float> u = m_vertices[triangle.GetVertex((corner + 1) % 3)] - apex;
        const Toolbox::CVector<float> v = m_vertices[triangle.GetVertex((corner + 2) % 3)] - apex;
        angles[found] = std::acos(u.CosAngle(v));
        if (++found == 2)
            break;
    }
    if (found == 2)
    {
        angle0 = angles[0];
        angle1 = angles[1];
    }
}

std::string CMesh::InterpolationRefusal(const CMesh& a, const CMesh& b)
{
    if (a.GetTriangleCount() != b.GetTriangleCount() || a.GetVertexCount() != b.GetVertexCount())
        return "the two shapes differ in their numbers of vertices or triangles (" +
               std::to_string(a.GetVertexCount()) + " and " + std::to_string(a.GetTriangleCount()) +
               " against " + std::to_string(b.GetVertexCount()) + " and " +
               std::to_string(b.GetTriangleCount()) + ")";
    // Only a coloured first shape blends colours, set by set with the second's.
    if (a.m_colored && b.GetColorSetCount() < a.GetColorSetCount())
        return "the second shape has fewer colour sets than the first (" +
               std::to_string(b.GetColorSetCount()) + " against " + std::to_string(a.GetColorSetCount()) +
               ")";
    return "";
}

bool CMesh::Interpolate(float t, const CMesh& a, const CMesh& b)
{
    if (!InterpolationRefusal(a, b).empty())
        return false;
    const int vertexCount = a.GetVertexCount();
    const float s = 1.0f - t;
    std::vector<Toolbox::CPoint<float>> vertices(static_cast<std::size_t>(vertexCount));
    std::vector<Toolbox::CVector<float>> normals(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
    {
        const Toolbox::CPoint<float>& pa = a.m_vertices[i];
        const Toolbox::CPoint<float>& pb = b.m_vertices[i];
        vertices[i] = Toolbox::CPoint<float>(s * pa.x + t * pb.x, s * pa.y + t * pb.y, s * pa.z + t * pb.z);
        const Toolbox::CVector<float> na = a.GetVertexNormalOrZero(i);
        const Toolbox::CVector<float> nb = b.GetVertexNormalOrZero(i);
        normals[i] = Toolbox::CVector<float>(s * na.x + t * nb.x, s * na.y + t * nb.y, s * na.z + t * nb.z);
    }
    std::vector<ColorSet> colorSets = a.m_colorSets;
    if (a.m_colored)
    {
        for (std::size_t k = 0; k < colorSets.size(); ++k)
        {
            for (int i = 0; i < vertexCount; ++i)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const float blend = t * b.m_colorSets[k][i][c] + s * a.m_colorSets[k][i][c];
                    colorSets[k][i][c] = static_cast<std::uint8_t>(static_cast<int>(blend));
                }
            }
        }
    }
    std::vector<CKnot> knots;
    bool listsBuilt = false;
    a.m_knotLists.ReadSettled(
        [&](bool built)
        {
            knots = a.m_knots;
            listsBuilt = built;
        });
    std::vector<TRI> triangles = a.m_triangles;
    std::vector<std::string> names = a.m_colorSetNames;
    const bool colored = a.m_colored || m_colored;
    m_knots = std::move(knots);
    m_triangleBlock.reset(); // the knots own their copied lists
    m_knotLists.Set(listsBuilt);
    m_triangles = std::move(triangles);
    m_vertices = std::move(vertices);
    m_vertexNormals = std::move(normals);
    m_colorSets = std::move(colorSets);
    m_colorSetNames = std::move(names);
    m_colored = colored;
    ClampCurrentColorSet();
    m_pendingFlags = m_enabledFlags & (kUpdateBounds | kUpdateRenderBuffers);
    return true;
}
