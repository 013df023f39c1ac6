/*
 * Holds a triangle mesh as arrays indexed by vertex (positions, knots, colours) beside an array of
 * triangles, and keeps them in step as the mesh is filled, copied and cleared. Geometry comes in
 * piece by piece through AddVertex and AddTriangle, sized in advance through Allocate, or whole
 * through AssignGeometry. The last leaves the knots' triangle lists unbuilt; BuildKnotLists makes
 * them later from the triangles, and m_knotLists records which state holds. Changes to the
 * geometry mark the derived data as pending. Colour sets and their names are paired by index, with
 * m_currentColorSet choosing the set in use.
 */
#include "toolbox/CMesh.h"

#include "toolbox/PopulatePages.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace
{

const char* const kDefaultColorSetName = "default";
const char* const kOtherColorSetName = "unknown";

// The flags that every mesh computes: bounds and render buffers.
constexpr int kAlwaysEnabled = CMesh::kUpdateBounds | CMesh::kUpdateRenderBuffers;

// True when every corner lies in 0 .. vertexCount - 1 (checked without a branch per corner).
bool CornersInside(std::span<const std::array<int, 3>> triangles, std::size_t vertexCount)
{
    // As unsigned, a negative corner becomes a huge number (-1 is 4294967295), so one comparison
    // catches both ends of the range. This needs vertexCount to fit an int, which AssignGeometry
    // checks first.
    const auto limit = static_cast<unsigned>(vertexCount);
    bool outside = false;
    for (const std::array<int, 3>& corners : triangles)
        outside |= (static_cast<unsigned>(corners[0]) >= limit) | (static_cast<unsigned>(corners[1]) >= limit) |
                   (static_cast<unsigned>(corners[2]) >= limit);
    return !outside;
}

} // namespace

// Bits outside kUpdateAll are kept in the enabled flags but masked out of the pending ones.
CMesh::CMesh(int updateMask)
    : m_pendingFlags((updateMask & kUpdateAll) | kAlwaysEnabled), m_enabledFlags(updateMask | kAlwaysEnabled)
{
}

CMesh::CMesh(const CMesh& other) : m_enabledFlags(kAlwaysEnabled)
{
    *this = other;
}

CMesh& CMesh::operator=(const CMesh& other)
{
    // Without this test, Clear would empty the source before it is copied.
    if (this == &other)
        return *this;
    Clear();
    m_vertices = other.m_vertices;
    m_vertexNormals = other.m_vertexNormals;
    m_smoothNormals = other.m_smoothNormals;
    m_curvature = other.m_curvature;
    m_patchBoundary = other.m_patchBoundary;
    // Copied knots own their lists, so this mesh needs no triangle block and does not depend on
    // other's.
    CopyKnots(other);
    m_colorSets = other.m_colorSets;
    m_colorSetNames = other.m_colorSetNames;
    m_triangles = other.m_triangles;
    m_bounds = other.m_bounds;
    m_curvatureMin = other.m_curvatureMin;
    m_curvatureMax = other.m_curvatureMax;
    m_colorMode = other.m_colorMode;
    m_currentPatchSet = other.m_currentPatchSet;
    m_patchSets = other.m_patchSets;
    m_colored = other.m_colored;
    m_triangleCentroids = other.GetTriangleCentroids();
    // Replaces the marks set by Clear, since the normals, curvature and bounds copied above are in
    // the state that other's flags describe.
    m_pendingFlags = other.m_pendingFlags;
    m_enabledFlags = other.m_enabledFlags;
    m_alpha = other.m_alpha;
    m_currentColorSet = other.m_currentColorSet;
    m_fileAttributes = other.m_fileAttributes;
    m_fileAttributesPositions = other.m_fileAttributesPositions;
    m_fileFaceColors = other.m_fileFaceColors;
    m_fileFaceColorsTriangles = other.m_fileFaceColorsTriangles;
    return *this;
}

CKnot* CMesh::AddVertex()
{
    // Has to come before the arrays grow. After AssignGeometry there may be no knots yet, and the
    // one appended below would then not land at position index.
    EnsureKnotLists();
    const int index = GetVertexCount();
    // A mesh without colour sets gets the default one here; m_colored is left as it is. The new
    // vertex is then black in each set.
    if (m_colorSets.empty())
    {
        m_colorSets.emplace_back();
        m_colorSetNames.assign(1, kDefaultColorSetName);
        m_currentColorSet = 0;
    }
    for (ColorSet& set : m_colorSets)
        set.push_back(Color{0, 0, 0});
    m_vertices.emplace_back(0.0f, 0.0f, 0.0f);
    CKnot& knot = m_knots.emplace_back();
    knot.SetIndex(index);
    MarkAllPending();
    // Points into m_knots, so a later AddVertex that reallocates the storage makes it invalid.
    return &knot;
}

// Neither sets the corners nor enters the triangle in any knot's list; both are left to the
// caller. The pointer returned is good only until m_triangles reallocates.
TRI* CMesh::AddTriangle()
{
    TRI& triangle = m_triangles.emplace_back();
    triangle.SetIndex(GetTriangleCount() - 1);
    MarkAllPending();
    return &triangle;
}

// Negative counts are taken as 0. Vertices that fit the new count keep their positions, but every
// triangle loses its corners and every knot its triangles. Of several colour sets only the first
// remains.
bool CMesh::Allocate(int vertexCount, int triangleCount)
{
    const auto vertices = static_cast<std::size_t>(std::max(vertexCount, 0));
    const auto triangles = static_cast<std::size_t>(std::max(triangleCount, 0));
    m_vertices.resize(vertices);
    m_vertexNormals.resize(vertices);
    m_knots.resize(vertices);
    m_colorSets.resize(1);
    m_colorSets[0].resize(vertices);
    m_colorSetNames.assign(1, kDefaultColorSetName);
    m_currentColorSet = 0;
    m_triangles.resize(triangles);
    m_colored = true;
    for (std::size_t i = 0; i < vertices; ++i)
    {
        m_knots[i].SetIndex(static_cast<int>(i));
        // Must run before the block is freed below, or a knot viewing a range of it would keep a
        // dangling pointer.
        m_knots[i].ClearTriangles();
    }
    m_triangleBlock.reset(); // no knot refers to it any more
    m_knotLists.Set(true);   // every triangle is unset, every list empty
    for (std::size_t j = 0; j < triangles; ++j)
    {
        m_triangles[j].SetIndex(static_cast<int>(j));
        m_triangles[j].ResetCorners();
    }
    MarkAllPending();
    m_colorMode = 0;
    return m_vertices.size() == vertices && m_knots.size() == vertices && m_triangles.size() == triangles;
}

bool CMesh::AssignGeometry(std::vector<Toolbox::CPoint<float>>&& vertices, ColorSet&& colors,
                           std::span<const std::array<int, 3>> triangles)
{
    const std::size_t vertexCount = vertices.size();
    const std::size_t triangleCount = triangles.size();
    // The limit on triangles is a third of this, 715827882, because the block offsets in
    // BuildKnotLists are ints that count three corners per triangle.
    constexpr auto kIntLimit = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (vertexCount > kIntLimit || triangleCount > kIntLimit / 3 ||
        (!colors.empty() && colors.size() != vertexCount))
        return false;
    // The last check before anything changes: on a false return the mesh is untouched and neither
    // vertices nor colors has been moved from.
    if (!CornersInside(triangles, vertexCount))
        return false;
    // Must precede the assignments, as it empties the very arrays they fill.
    Clear();
    m_colored = !colors.empty();
    m_vertices = std::move(vertices);
    m_colorSets.resize(1);
    // Without colours the vertices still get a black set, so lookups by vertex work, while
    // m_colored stays false.
    if (m_colored)
        m_colorSets[0] = std::move(colors);
    else
        m_colorSets[0].assign(vertexCount, Color{0, 0, 0});
    m_colorSetNames.assign(1, kDefaultColorSetName);
    m_currentColorSet = 0;
    // Sized here: measured faster than sizing it in the update.
    // The large buffers get their memory in parallel before the serial fills below write them.
    m_vertexNormals.reserve(vertexCount);
    Toolbox::PopulatePages(m_vertexNormals);
    m_vertexNormals.resize(vertexCount);
    // The knots and their triangle lists are left for their first reader (BuildKnotLists).
    m_knotLists.Set(false);
    m_triangles.reserve(triangleCount);
    Toolbox::PopulatePages(m_triangles);
    // The reserve above covers every append, so nothing reallocates and the populated memory is
    // what gets written.
    for (std::size_t j = 0; j < triangleCount; ++j)
    {
        const std::array<int, 3>& corners = triangles[j];
        m_triangles.emplace_back(static_cast<int>(j), corners[0], corners[1], corners[2]);
    }
    MarkAllPending();
    m_colorMode = 0;
    return true;
}

// Builds the lists by a counting sort over the triangle corners: count per vertex, sum up to
// starts, then fill. With 4 vertices and triangles (0, 1, 2) and (0, 2, 3), the counts 2, 1, 2, 1
// give the starts 0, 2, 3, 5, 6, and the block becomes 0 1, 0, 0 1, 1.
void CMesh::BuildKnotLists() const
{
    m_knotLists.BuildOnce(
        [this]
        {
            const std::size_t vertexCount = m_vertices.size();
            const auto limit = static_cast<unsigned>(vertexCount);
            // start[i] is where vertex i's list begins in the block, start[n] the number of listed corners;
            // counted one place on, so that the running sum turns counts into starts.
            std::vector<int> start(vertexCount + 1, 0);
            for (const TRI& triangle : m_triangles)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const int vertex = triangle.GetVertex(c);
                    // Skips corners that name no vertex, negative ones included. The fill below
                    // must apply the same test, or it would write past the ranges counted here.
                    if (static_cast<unsigned>(vertex) < limit)
                        ++start[static_cast<std::size_t>(vertex) + 1];
                }
            }
            std::partial_sum(start.begin(), start.end(), start.begin());
            // Left uninitialised, since the fill writes each slot exactly once.
            auto block = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(start[vertexCount]));
            // After AssignGeometry there are no knots yet, so they are created already viewing
            // their ranges. Otherwise the present knots stay, with their patch labels, and only
            // their lists are replaced. Either way the ranges must be handed out before the fill
            // advances start.
            if (m_knots.size() != vertexCount)
            {
                m_knots.clear();
                m_knots.reserve(vertexCount);
                for (std::size_t i = 0; i < vertexCount; ++i)
                    m_knots.push_back(CKnot(static_cast<int>(i), block.get() + start[i], start[i + 1] - start[i]));
            }
            else
            {
                for (std::size_t i = 0; i < vertexCount; ++i)
                    m_knots[i].ViewTriangles(block.get() + start[i], start[i + 1] - start[i]);
            }
            // start[i] now serves as vertex i's fill cursor: its list receives the triangles in ascending order.
            const int triangleCount = GetTriangleCount();
            for (int j = 0; j < triangleCount; ++j)
            {
                // A triangle that names the same vertex twice was counted twice and is listed
                // twice.
                for (int c = 0; c < 3; ++c)
                {
                    const int vertex = m_triangles[j].GetVertex(c);
                    if (static_cast<unsigned>(vertex) < limit)
                        block[start[static_cast<std::size_t>(vertex)]++] = j;
                }
            }
            // Moving the pointer leaves the array where it is, so the ranges given to the knots
            // stay valid.
            m_triangleBlock = std::move(block); // no knot views the former block any more
        });
}

void CMesh::CopyKnots(const CMesh& other)
{
    // Knots and flag are taken in one step, so the flag matches the lists that were copied. An
    // unbuilt source gives an unbuilt copy, which later builds lists from its own triangles.
    other.m_knotLists.ReadSettled(
        [&](bool built)
        {
            m_knots = other.m_knots;
            m_knotLists.Set(built);
        });
}

// Changes capacity only, not the number of vertices or triangles, yet still marks everything
// pending and resets the colour mode. Colour sets added later do not get the extra room.
bool CMesh::Reserve(int vertexCount, int triangleCount)
{
    const auto vertices = static_cast<std::size_t>(std::max(vertexCount, 0));
    m_vertices.reserve(vertices);
    m_knots.reserve(vertices);
    for (ColorSet& set : m_colorSets)
        set.reserve(vertices);
    m_triangles.reserve(static_cast<std::size_t>(std::max(triangleCount, 0)));
    MarkAllPending();
    m_colorMode = 0;
    return true;
}

void CMesh::Clear()
{
    m_colored = false;
    MarkAllPending();
    m_colorMode = 0;
    m_vertices.clear();
    m_colorSets.clear();
    m_colorSetNames.clear();
    m_vertexNormals.clear();
    m_smoothNormals.clear();
    m_curvature.clear();
    // The knots go before the block that they may view.
    m_knots.clear();
    m_triangleBlock.reset();
    // With no vertices there is nothing to build, so the lists count as complete.
    m_knotLists.Set(true);
    m_triangles.clear();
    m_triangleCentroids.clear();
    m_patchSets.clear();
    m_patchBoundary.clear();
    m_currentPatchSet = -1;
    m_bounds = Toolbox::CBoundingBox();
    FreeRenderBuffers();
    m_currentColorSet = 0;
    m_fileAttributes.reset();
    m_fileFaceColors.reset();
}

// True when all three corners name existing vertices. The index i itself is not checked.
bool CMesh::IsTriangleSet(int i) const
{
    const TRI& triangle = m_triangles[i];
    const int count = GetVertexCount();
    for (int k = 0; k < 3; ++k)
    {
        const int vertex = triangle.GetVertex(k);
        if (vertex < 0 || vertex >= count)
            return false;
    }
    return true;
}

void CMesh::SetColorSetCount(int count)
{
    const auto sets = static_cast<std::size_t>(std::max(count, 0));
    m_colorSets.resize(sets);
    for (ColorSet& set : m_colorSets)
        set.resize(m_vertices.size());
    // Renames every set, also those that are kept: a count of 3 gives default, unknown, unknown.
    m_colorSetNames.assign(sets, kOtherColorSetName);
    if (sets > 0)
        m_colorSetNames[0] = kDefaultColorSetName;
    m_colored = sets > 0;
    // A smaller count can leave the current index past the last set.
    ClampCurrentColorSet();
}

bool CMesh::SetColorSets(const std::vector<ColorSet>& sets, const std::vector<std::string>& names)
{
    if (sets.size() != names.size())
        return false;
    // All sizes are checked before the first assignment, so a mismatch changes nothing.
    for (const ColorSet& set : sets)
    {
        if (set.size() != m_vertices.size())
            return false;
    }
    m_colorSets = sets;
    m_colorSetNames = names;
    m_colored = true;
    ClampCurrentColorSet();
    return true;
}

bool CMesh::GetColorSet(int k, ColorSet& set, std::string& name) const
{
    if (k < 0 || k >= GetColorSetCount())
        return false;
    set = m_colorSets[k];
    name = m_colorSetNames[k];
    return true;
}

void CMesh::SetCurrentColorSet(int k)
{
    // With 3 sets, 5 becomes 2 and -1 becomes 0. The inner maximum keeps the index at 0 when there
    // are no sets.
    m_currentColorSet = std::min(std::max(k, 0), std::max(GetColorSetCount() - 1, 0));
    // Modes 1 to 7 are applied again through SetColorMode. For any other mode the render colours
    // are refilled, then copied, and the sorted batch is marked stale. Without render buffers only
    // the index changes.
    if (HasRenderBuffers() && m_colorMode >= 1 && m_colorMode <= 7)
    {
        SetColorMode(static_cast<unsigned>(m_colorMode), m_currentPatchSet);
    }
    else if (HasRenderBuffers())
    {
        FillRenderColors();
        CopyRenderColors();
        m_sortedBatchStale = true;
    }
}

void CMesh::ClampCurrentColorSet()
{
    m_currentColorSet = std::min(std::max(m_currentColorSet, 0), std::max(GetColorSetCount() - 1, 0));
}

CMesh::Color CMesh::GetCurrentColorOrBlack(int i) const
{
    // Only a missing colour set is handled; i must be a valid vertex index.
    if (m_colorSets.empty())
        return Color{0, 0, 0};
    return m_colorSets[m_currentColorSet][i];
}

Toolbox::CVector<float> CMesh::GetVertexNormalOrZero(int index) const
{
    // Tested against the normals themselves, not the vertex count, because AddVertex does not
    // extend that array.
    if (index < 0 || static_cast<std::size_t>(index) >= m_vertexNormals.size())
        return Toolbox::CVector<float>();
    return m_vertexNormals[index];
}

Toolbox::CVector<float> CMesh::GetRegionNormal(int index) const
{
    // The vertex normals stand in only when there are no smooth normals at all. An index outside a
    // filled smooth array gives the zero vector instead.
    if (m_smoothNormals.empty())
        return GetVertexNormalOrZero(index);
    if (index < 0 || static_cast<std::size_t>(index) >= m_smoothNormals.size())
        return Toolbox::CVector<float>();
    return m_smoothNormals[index];
}
