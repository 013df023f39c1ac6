#include "toolbox/CMeshDecimationWrapper.h"

#include "toolbox/CMesh.h"
#include "toolbox/CoincidentVertices.h"
#include "toolbox/QuadricMinimum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

// Colour bytes become floats 0..255 and back.
constexpr float kMaxColorValue = 255.0f;

// Pull of the replacement vertex towards its edge's midpoint, relative to the quadric's trace: small enough
// to leave every well-determined direction at the quadric's minimum, large enough to keep a nearly flat
// neighbourhood's system regular.
constexpr double kMidpointPull = 1e-5;

Toolbox::CVector<float> FaceNormal(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b,
                                   const Toolbox::CPoint<float>& c)
{
    return Toolbox::CrossProduct(b - a, c - a);
}

// The corner of a triangle that is neither i nor j.
int OppositeCorner(const std::array<int, 3>& triangle, int i, int j)
{
    for (const int corner : triangle)
    {
        if (corner != i && corner != j)
            return corner;
    }
    return 0;
}

bool HasCorner(const std::array<int, 3>& triangle, int v)
{
    return triangle[0] == v || triangle[1] == v || triangle[2] == v;
}

} // namespace

CMeshDecimationWrapper::CMeshDecimationWrapper(const CMesh& source, const CMeshDecimationOptions& options)
    : m_options(options)
{
    ImportMesh(source);
}

void CMeshDecimationWrapper::BuildCandidates()
{
    m_candidatesBuilt = true;
    InitialiseCaches();
    const int slots = static_cast<int>(m_positions.size());
    // The edges are counted first, so that the entry table is allocated once at its final size (an open
    // boundary makes it larger than one and a half per triangle).
    std::vector<int> neighbours;
    std::size_t edges = 0;
    for (int i = 1; i < slots; ++i)
    {
        GetLowerNeighbours(i, neighbours);
        edges += neighbours.size();
    }
    m_metric.Reset();
    m_metric.Reserve(edges, slots);
    for (int i = 1; i < slots; ++i)
    {
        GetLowerNeighbours(i, neighbours);
        for (const int j : neighbours)
            m_metric.Insert(i, j, ComputeOptimalVertex(i, j).cost);
    }
}

void CMeshDecimationWrapper::GetLowerNeighbours(int i, std::vector<int>& neighbours) const
{
    neighbours.clear();
    for (int c = m_firstCorner[i]; c >= 0; c = m_nextCorner[c])
    {
        for (const int corner : m_triangles[c / 3])
        {
            if (corner < i)
                neighbours.push_back(corner);
        }
    }
    std::sort(neighbours.begin(), neighbours.end());
    neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
}

void CMeshDecimationWrapper::ImportMesh(const CMesh& source)
{
    // Vertices at one position are one slot, so that a mesh that stores every facet's corners on its own
    // (STL) collapses as the surface it shows; their colours are averaged.
    const int vertexCount = source.GetVertexCount();
    std::vector<int> slotOf;
    const int distinct = FindCoincidentVertices(source.GetVertices(), slotOf);
    const auto slots = static_cast<std::size_t>(distinct) + 1;
    int nextSlot = 1;
    for (int v = 0; v < vertexCount; ++v)
        slotOf[v] = slotOf[v] == v ? nextSlot++ : slotOf[slotOf[v]];
    m_positions.assign(slots, Toolbox::CPoint<float>(0.0f, 0.0f, 0.0f));
    for (int v = 0; v < vertexCount; ++v)
        m_positions[slotOf[v]] = source.GetVertex(v);
    ImportColors(source, slotOf);
    ImportTriangles(source, slotOf);
}

void CMeshDecimationWrapper::ImportColors(const CMesh& source, const std::vector<int>& slotOf)
{
    // The sets of a mesh that is not coloured hold no real colours: only their names are kept, and the
    // result gets sets of zeros under the same names.
    m_colored = source.IsColored();
    m_attributes.clear();
    m_attributeNames.clear();
    std::vector<int> copies;
    if (m_colored && source.GetColorSetCount() > 0)
    {
        copies.assign(m_positions.size(), 0);
        for (const int slot : slotOf)
            ++copies[slot];
        m_attributes.assign(static_cast<std::size_t>(source.GetColorSetCount()),
                            std::vector<Toolbox::CVector<float>>(copies.size()));
    }
    for (int k = 0; k < source.GetColorSetCount(); ++k)
    {
        CMesh::ColorSet set;
        std::string name;
        source.GetColorSet(k, set, name);
        m_attributeNames.push_back(name);
        if (!m_colored)
            continue;
        std::vector<Toolbox::CVector<float>>& attribute = m_attributes[k];
        for (int v = 0; v < source.GetVertexCount(); ++v)
            attribute[slotOf[v]] += Toolbox::CVector<float>(set[v][0], set[v][1], set[v][2]);
        for (std::size_t slot = 1; slot < copies.size(); ++slot)
            attribute[slot] = attribute[slot] / static_cast<float>(copies[slot]);
    }
}

void CMeshDecimationWrapper::ImportTriangles(const CMesh& source, const std::vector<int>& slotOf)
{
    // Each triangle's corners are put at the front of their vertices' lists.
    const auto triangleCount = static_cast<std::size_t>(source.GetTriangleCount());
    m_triangles.assign(triangleCount, Triangle{0, 0, 0});
    m_nextCorner.assign(3 * triangleCount, -1);
    m_firstCorner.assign(m_positions.size(), -1);
    m_liveTriangles = 0;
    for (int t = 0; t < source.GetTriangleCount(); ++t)
    {
        if (!source.IsTriangleSet(t))
            continue;
        const TRI& triangle = source.GetTriangle(t);
        const Triangle corners = {slotOf[triangle.GetVertex(0)], slotOf[triangle.GetVertex(1)],
                                  slotOf[triangle.GetVertex(2)]};
        // A triangle that uses one vertex twice has no surface and no proper edges: it is dropped.
        if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
            continue;
        m_triangles[t] = corners;
        for (int k = 0; k < 3; ++k)
        {
            m_nextCorner[3 * t + k] = m_firstCorner[corners[k]];
            m_firstCorner[corners[k]] = 3 * t + k;
        }
        ++m_liveTriangles;
    }
}

void CMeshDecimationWrapper::InitialiseCaches()
{
    // Each triangle's plane counts with its area, so that the error measures surface area moved away
    // rather than the number of triangles; the planes are summed into their corners and not kept.
    m_quadrics.assign(m_positions.size(), CQuadric());
    for (std::size_t t = 0; t < m_triangles.size(); ++t)
    {
        const Triangle& triangle = m_triangles[t];
        if (triangle[0] == 0)
            continue;
        const Toolbox::CPoint<float>& a = m_positions[triangle[0]];
        const Toolbox::CVector<float> normal =
            FaceNormal(a, m_positions[triangle[1]], m_positions[triangle[2]]);
        const double area = normal.Length() / 2.0;
        CQuadric plane = PlaneQuadric(normal, a, area);
        for (const int corner : triangle)
            m_quadrics[corner] += plane;
    }
    if (m_options.boundaryWeight <= 0.0f)
        return;
    for (std::size_t v = 1; v < m_positions.size(); ++v)
        AddBoundaryPlanes(static_cast<int>(v), m_quadrics[v]);
}

CQuadric CMeshDecimationWrapper::PlaneQuadric(Toolbox::CVector<float> normal,
                                              const Toolbox::CPoint<float>& point, double weight)
{
    normal.Normalize();
    CPlaneQuadric plane;
    plane.a = normal.x;
    plane.b = normal.y;
    plane.c = normal.z;
    plane.d = -normal.Dot(Toolbox::CVector<float>(point));
    plane.UpdateQuadric();
    plane.quadric *= weight;
    return plane.quadric;
}

Toolbox::CVector<float> CMeshDecimationWrapper::GetTriangleNormal(int t) const
{
    const Triangle& triangle = m_triangles[t];
    return FaceNormal(m_positions[triangle[0]], m_positions[triangle[1]], m_positions[triangle[2]]);
}

void CMeshDecimationWrapper::AddBoundaryPlanes(int v, CQuadric& sum)
{
    // An edge (v, w) used by one triangle of v is a boundary edge.
    std::vector<std::pair<int, int>>& uses = m_scratchPairs;
    uses.clear();
    for (int c = m_firstCorner[v]; c >= 0; c = m_nextCorner[c])
    {
        for (const int w : m_triangles[c / 3])
        {
            if (w != v)
                uses.emplace_back(w, c / 3);
        }
    }
    std::sort(uses.begin(), uses.end());
    for (std::size_t k = 0; k < uses.size(); ++k)
    {
        const bool single = (k == 0 || uses[k - 1].first != uses[k].first) &&
                            (k + 1 == uses.size() || uses[k + 1].first != uses[k].first);
        if (!single)
            continue;
        const int w = uses[k].first;
        const Triangle& face = m_triangles[uses[k].second];
        const Toolbox::CVector<float> faceNormal =
            FaceNormal(m_positions[face[0]], m_positions[face[1]], m_positions[face[2]]);
        const Toolbox::CVector<float> edge = m_positions[w] - m_positions[v];
        // Weighted by the edge's squared length, on the scale of the area-weighted face planes.
        const double weight = m_options.boundaryWeight * static_cast<double>(edge.Dot(edge));
        sum += PlaneQuadric(Toolbox::CrossProduct(edge, faceNormal), m_positions[v], weight);
    }
}

CMeshDecimationWrapper::COptimalVertex CMeshDecimationWrapper::ComputeOptimalVertex(int i, int j)
{
    const CQuadric q = m_quadrics[j] + m_quadrics[i];
    Toolbox::CPoint<float> a = m_positions[i];
    Toolbox::CPoint<float> b = m_positions[j];
    const auto midpoint = [](const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>& r)
    { return Toolbox::CPoint<float>((p.x + r.x) / 2.0f, (p.y + r.y) / 2.0f, (p.z + r.z) / 2.0f); };
    Toolbox::CPoint<float> m = midpoint(a, b);
    double ea = EvaluateQuadric(q, a);
    double eb = EvaluateQuadric(q, b);
    double em = EvaluateQuadric(q, m);
    for (int step = 0; step < 2; ++step)
    {
        if (eb <= ea)
        {
            a = m;
            ea = em;
            m = midpoint(m, b);
        }
        else
        {
            b = m;
            eb = em;
            m = midpoint(a, m);
        }
        em = EvaluateQuadric(q, m);
    }
    // The quadric's minimum, when it lies near the edge, usually lies off the edge and keeps the surface
    // closer than any point on it.
    Toolbox::CPoint<float> minimum;
    if (SolveQuadricMinimum(q, m_positions[i], m_positions[j], kMidpointPull, minimum))
    {
        const double eMin = EvaluateQuadric(q, minimum);
        if (eMin < em)
        {
            em = eMin;
            m = minimum;
        }
    }
    COptimalVertex vertex;
    vertex.cost =
        std::isnan(em) ? std::numeric_limits<float>::infinity() : static_cast<float>(std::max(em, 0.0));
    vertex.position = m;
    return vertex;
}

bool CMeshDecimationWrapper::IsCollapseValid(int i, int j, const Toolbox::CPoint<float>& position)
{
    if (m_firstCorner[i] < 0 || m_firstCorner[j] < 0)
        return false;
    std::vector<int>& shared = m_scratchShared;
    shared.clear();
    for (int c = m_firstCorner[i]; c >= 0; c = m_nextCorner[c])
    {
        if (HasCorner(m_triangles[c / 3], j))
            shared.push_back(c / 3);
    }
    if (shared.empty() || shared.size() > 2)
        return false;
    return IsTopologyValid(i, j, shared) && AreNormalsValid(i, j, position);
}

bool CMeshDecimationWrapper::IsTopologyValid(int i, int j, const std::vector<int>& shared)
{
    // The link condition: the only common neighbours of i and j are the corners opposite the edge.
    std::vector<int> opposite;
    for (const int t : shared)
        opposite.push_back(OppositeCorner(m_triangles[t], i, j));
    if (opposite.size() == 2 && opposite[0] == opposite[1])
        return false;
    std::vector<int>& aroundJ = m_scratchNeighbours;
    aroundJ.clear();
    for (const auto [neighbour, entry] : m_metric.GetNeighbours(j))
        aroundJ.push_back(neighbour);
    int common = 0;
    for (const auto [neighbour, entry] : m_metric.GetNeighbours(i))
    {
        if (neighbour != j && std::find(aroundJ.begin(), aroundJ.end(), neighbour) != aroundJ.end())
        {
            if (std::find(opposite.begin(), opposite.end(), neighbour) == opposite.end())
                return false;
            ++common;
        }
    }
    if (common != static_cast<int>(opposite.size()))
        return false;
    if (shared.size() != 2)
        return true;
    // An inner edge between two boundary vertices would pinch the surface into one vertex.
    if (IsBoundaryVertex(i) && IsBoundaryVertex(j))
        return false;
    // When both (i, k, l) and (j, k, l) exist, the collapse would lay two triangles onto each other.
    const auto hasFace = [this, &shared](int v, int k, int l)
    {
        for (int c = m_firstCorner[v]; c >= 0; c = m_nextCorner[c])
        {
            const int t = c / 3;
            if (t != shared[0] && t != shared[1] && HasCorner(m_triangles[t], k) &&
                HasCorner(m_triangles[t], l))
                return true;
        }
        return false;
    };
    return !(hasFace(i, opposite[0], opposite[1]) && hasFace(j, opposite[0], opposite[1]));
}

bool CMeshDecimationWrapper::IsBoundaryVertex(int v)
{
    // An edge at v that one triangle of v uses: its far end appears once among the triangles' corners.
    // Every edge of a triangle is an edge of the index, so the corners stand for v's neighbours.
    std::vector<int>& corners = m_scratchCorners;
    corners.clear();
    for (int c = m_firstCorner[v]; c >= 0; c = m_nextCorner[c])
    {
        for (const int w : m_triangles[c / 3])
        {
            if (w != v)
                corners.push_back(w);
        }
    }
    std::sort(corners.begin(), corners.end());
    for (std::size_t k = 0; k < corners.size(); ++k)
    {
        if ((k == 0 || corners[k - 1] != corners[k]) &&
            (k + 1 == corners.size() || corners[k + 1] != corners[k]))
            return true;
    }
    return false;
}

bool CMeshDecimationWrapper::AreNormalsValid(int i, int j, const Toolbox::CPoint<float>& position) const
{
    for (const int moved : {i, j})
    {
        const int other = moved == i ? j : i;
        for (int c = m_firstCorner[moved]; c >= 0; c = m_nextCorner[c])
        {
            const int t = c / 3;
            const Triangle& corners = m_triangles[t];
            if (HasCorner(corners, other))
                continue;
            const Toolbox::CVector<float> before = GetTriangleNormal(t);
            std::array<Toolbox::CPoint<float>, 3> points;
            for (int k = 0; k < 3; ++k)
                points[k] = corners[k] == moved ? position : m_positions[corners[k]];
            const Toolbox::CVector<float> after = FaceNormal(points[0], points[1], points[2]);
            const float lengthAfter = after.Length();
            if (!(lengthAfter > 0.0f))
                return false;
            const float lengthBefore = before.Length();
            if (lengthBefore > 0.0f &&
                before.Dot(after) < m_options.minNormalCosine * lengthBefore * lengthAfter)
                return false;
        }
    }
    return true;
}

int CMeshDecimationWrapper::CollapseEdge(int i, int j)
{
    // The triangles on the edge leave the lists of i and of their third corner and are cleared.
    int removed = 0;
    for (int* link = &m_firstCorner[i]; *link >= 0;)
    {
        const int t = *link / 3;
        if (!HasCorner(m_triangles[t], j))
        {
            link = &m_nextCorner[*link];
            continue;
        }
        *link = m_nextCorner[*link];
        UnlinkTriangle(OppositeCorner(m_triangles[t], i, j), t);
        m_triangles[t] = Triangle{0, 0, 0};
        ++removed;
    }
    // The other triangles of j take i for j and join i's list.
    for (int c = std::exchange(m_firstCorner[j], -1); c >= 0;)
    {
        const int next = m_nextCorner[c];
        Triangle& corners = m_triangles[c / 3];
        if (corners[0] != 0)
        {
            corners[c % 3] = i;
            m_nextCorner[c] = m_firstCorner[i];
            m_firstCorner[i] = c;
        }
        c = next;
    }
    m_quadrics[i] += m_quadrics[j];
    m_liveTriangles -= removed;
    return removed;
}

void CMeshDecimationWrapper::UnlinkTriangle(int v, int t)
{
    int* link = &m_firstCorner[v];
    while (*link / 3 != t)
        link = &m_nextCorner[*link];
    *link = m_nextCorner[*link];
}

void CMeshDecimationWrapper::RefreshCandidatesAround(int v)
{
    // Only the quadric and the position of v changed: the edges at v get new replacement vertices.
    std::vector<int>& entries = m_scratchEntries;
    entries.clear();
    for (const auto [neighbour, entry] : m_metric.GetNeighbours(v))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end());
    for (const int entry : entries)
    {
        const auto& e = m_metric.GetEntry(entry);
        m_metric.Update(entry, ComputeOptimalVertex(e.i, e.j).cost);
    }
}

int CMeshDecimationWrapper::ApplyCollapse(int i, int j, const Toolbox::CPoint<float>& position)
{
    for (std::vector<Toolbox::CVector<float>>& attribute : m_attributes)
        attribute[i] = (attribute[i] + attribute[j]) / 2.0f;
    m_positions[i] = position;
    const int removed = CollapseEdge(i, j);
    m_metric.MergeVertices(i, j);
    RefreshCandidatesAround(i);
    return removed;
}

bool CMeshDecimationWrapper::Decimate(CMesh& output, int target, const CProgressManager& progress)
{
    if (!m_candidatesBuilt)
    {
        progress.SetText("Measuring the edges...");
        BuildCandidates();
    }
    progress.SetText("Collapsing edges...");
    const int steps = std::max(m_options.progressSteps, 2);
    const int stepSize = std::max(m_liveTriangles - target, 0) / steps;
    // Refused candidates are retried after this many collapses, when their neighbourhood may have changed.
    const int retryPeriod = std::max(stepSize, 1);
    bool answer = progress.SetProgress(1, steps);
    int stepsTaken = 1;
    int removedSinceStep = 0;
    int collapsesSinceRetry = 0;
    while (answer && target < m_liveTriangles)
    {
        if (removedSinceStep > stepSize)
        {
            stepsTaken = std::min(stepsTaken + 1, steps - 1);
            removedSinceStep = 0;
            answer = progress.SetProgress(stepsTaken, steps);
            if (!answer)
                break;
        }
        int entry = -1;
        if (!m_metric.Pop(entry))
        {
            if (!m_metric.HasPending() || collapsesSinceRetry == 0)
                break;
            m_metric.RequeuePending();
            collapsesSinceRetry = 0;
            continue;
        }
        const int i = m_metric.GetEntry(entry).i;
        const int j = m_metric.GetEntry(entry).j;
        // Every change at i or j refreshed the entry's cost, so this is the vertex the cost was found at.
        const Toolbox::CPoint<float> position = ComputeOptimalVertex(i, j).position;
        if (!IsCollapseValid(i, j, position))
        {
            m_metric.Defer(entry);
            continue;
        }
        removedSinceStep += ApplyCollapse(i, j, position);
        if (++collapsesSinceRetry >= retryPeriod && m_metric.HasPending())
        {
            m_metric.RequeuePending();
            collapsesSinceRetry = 0;
        }
    }
    progress.SetText("Writing the decimated mesh...");
    ExportMesh(output);
    return progress.SetProgress(steps, steps);
}

void CMeshDecimationWrapper::ExportMesh(CMesh& mesh) const
{
    std::vector<int> map(m_positions.size(), -1);
    int vertexCount = 0;
    for (std::size_t v = 1; v < m_positions.size(); ++v)
    {
        if (m_firstCorner[v] >= 0)
            map[v] = vertexCount++;
    }
    std::vector<int> kept;
    for (std::size_t t = 0; t < m_triangles.size(); ++t)
    {
        if (m_triangles[t][0] != 0)
            kept.push_back(static_cast<int>(t));
    }
    mesh.Clear();
    mesh.Allocate(vertexCount, static_cast<int>(kept.size()));
    std::vector<CMesh::ColorSet> sets(m_attributeNames.size(),
                                      CMesh::ColorSet(static_cast<std::size_t>(vertexCount)));
    for (std::size_t v = 1; v < m_positions.size(); ++v)
    {
        if (map[v] < 0)
            continue;
        mesh.GetVertex(map[v]) = m_positions[v];
        for (std::size_t k = 0; k < m_attributes.size(); ++k)
        {
            const Toolbox::CVector<float>& value = m_attributes[k][v];
            const float channels[3] = {value.x, value.y, value.z};
            for (int c = 0; c < 3; ++c)
            {
                const float clamped = std::clamp(channels[c], 0.0f, kMaxColorValue);
                sets[k][map[v]][c] = static_cast<std::uint8_t>(std::nearbyint(clamped));
            }
        }
    }
    for (std::size_t k = 0; k < kept.size(); ++k)
    {
        const Triangle& corners = m_triangles[kept[k]];
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(static_cast<int>(k)).SetCorner(c, &mesh.GetKnot(map[corners[c]]));
    }
    if (!sets.empty())
        mesh.SetColorSets(sets, m_attributeNames);
    mesh.SetColored(m_colored);
    mesh.SetUpdateFlags(CMesh::kUpdateAll);
}
