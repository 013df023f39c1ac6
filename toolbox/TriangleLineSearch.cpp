/*
 * Lists the triangles that a whole line meets, by one of two routes. The constructors drop
 * triangles with corners that are not finite, build a search tree and, for given directions, also
 * sort the triangles into flat grids of their projections. CollectHits tries the grid for the
 * ray's direction first and walks the tree when no grid can answer. Both routes only narrow the
 * candidates: Meets makes the exact test for each. Queries change no member, and read corners from
 * the caller's arrays.
 */
#include "toolbox/TriangleLineSearch.h"

#include "toolbox/BuildMeshSearchTree.h"
#include "toolbox/IntersectLineTriangle.h"

#include <algorithm>
#include <cmath>

namespace
{

// Small leaves: a line then tests few triangles beyond those it meets.
constexpr std::size_t kLeafTriangles = 128;

Toolbox::CPoint<float> Corner(const std::vector<float>& vertices, int v)
{
    const std::size_t at = 3 * static_cast<std::size_t>(v);
    return {vertices[at], vertices[at + 1], vertices[at + 2]};
}

} // namespace

CTriangleLineSearch::CTriangleLineSearch(const std::vector<float>& vertices,
                                         const std::vector<int>& triangles,
                                         const std::vector<int32_t>& indices)
    : m_vertices(vertices), m_triangles(triangles)
{
    std::vector<Toolbox::CPoint<float>> points(vertices.size() / 3);
    for (std::size_t v = 0; v < points.size(); ++v)
        points[v] = Corner(vertices, static_cast<int>(v));
    std::vector<TRI> records(triangles.size() / 3);
    for (std::size_t t = 0; t < records.size(); ++t)
        records[t] = TRI(static_cast<int>(t), triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]);
    std::vector<int32_t> finite;
    finite.reserve(indices.size());
    for (const int32_t t : indices)
    {
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = ok && Toolbox::IsFinite(
                           points[static_cast<std::size_t>(triangles[3 * static_cast<std::size_t>(t) + k])]);
        if (ok)
            finite.push_back(t);
    }
    BuildMeshSearchTree(points, records, finite, m_nodes, m_leafTriangles, kLeafTriangles);
}

CTriangleLineSearch::CTriangleLineSearch(const std::vector<float>& vertices,
                                         const std::vector<int>& triangles,
                                         const std::vector<int32_t>& indices,
                                         const std::vector<Toolbox::CVector<float>>& directions)
    : CTriangleLineSearch(vertices, triangles, indices)
{
    // The delegated constructor has already filled m_leafTriangles, where a triangle may stand
    // once per leaf. Each must be listed once here, because CollectShadowHits does not remove
    // repeated hits.
    std::vector<int32_t> finite(m_leafTriangles);
    std::sort(finite.begin(), finite.end());
    finite.erase(std::unique(finite.begin(), finite.end()), finite.end());
    for (const auto& direction : directions)
        BuildShadows(direction, finite);
}

std::array<float, 2> CTriangleLineSearch::Shadow(const ShadowCells& cells,
                                                 const Toolbox::CPoint<float>& p) const
{
    // Slides p along the direction until its kz coordinate is 0, so all points of one line share
    // one shadow. With direction (1, 0, 2), kz is 2 and the ratios are 0.5 and 0: (3, 4, 2) and
    // (4, 4, 4) both give (2, 4).
    const int* k = cells.axes;
    return {p[k[0]] - cells.ratio[0] * p[k[2]], p[k[1]] - cells.ratio[1] * p[k[2]]};
}

void CTriangleLineSearch::BuildShadows(const Toolbox::CVector<float>& direction,
                                       const std::vector<int32_t>& finite)
{
    const float ax = std::abs(direction.x), ay = std::abs(direction.y), az = std::abs(direction.z);
    // A zero direction has no shadows. Without cells for it, CollectShadowHits returns false and
    // the tree answers.
    if (finite.empty() || !(std::max({ax, ay, az}) > 0))
        return;
    ShadowCells cells;
    cells.direction = direction;
    // Dividing by the largest component keeps both ratios within -1 and 1. Direction (0.5, -2, 1)
    // gives kz = 1, axes 2, 0, 1 and ratios -0.5 and -0.25.
    const int kz = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
    cells.axes[0] = (kz + 1) % 3, cells.axes[1] = (kz + 2) % 3, cells.axes[2] = kz;
    cells.ratio[0] = direction[cells.axes[0]] / direction[kz];
    cells.ratio[1] = direction[cells.axes[1]] / direction[kz];
    const std::vector<std::array<float, 4>> boxes = ShadowBoxes(cells, finite);
    if (FillCells(cells, boxes, finite))
        m_shadows.push_back(std::move(cells));
}

std::vector<std::array<float, 4>> CTriangleLineSearch::ShadowBoxes(ShadowCells& cells,
                                                                   const std::vector<int32_t>& finite) const
{
    std::vector<std::array<float, 4>> boxes(finite.size());
    float largest = 0;
    for (std::size_t i = 0; i < finite.size(); ++i)
    {
        auto& box = boxes[i];
        // An inverted box, so that the first corner sets both its low and its high bounds.
        box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (int c = 0; c < 3; ++c)
        {
            const Toolbox::CPoint<float> p =
                Corner(m_vertices, m_triangles[3 * static_cast<std::size_t>(finite[i]) + c]);
            largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
            const auto s = Shadow(cells, p);
            for (int k = 0; k < 2; ++k)
                box[k] = std::min(box[k], s[k]), box[2 + k] = std::max(box[2 + k], s[k]);
        }
    }
    // The margin in FillCells grows with this reach: a larger factor would let more distant
    // origins use the cells, but widen every box.
    cells.reach = 4 * largest;
    return boxes;
}

bool CTriangleLineSearch::FillCells(ShadowCells& cells, const std::vector<std::array<float, 4>>& boxes,
                                    const std::vector<int32_t>& finite)
{
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (const auto& box : boxes)
        for (int k = 0; k < 2; ++k)
            low[k] = std::min(low[k], box[k]), high[k] = std::max(high[k], box[2 + k]);
    // The line test works in single precision about the line's origin: a shadow box widened by far more
    // than its rounding holds every line that test may see meeting the triangle, for origins within reach.
    const float margin =
        1e-4f *
        (cells.reach + std::max({std::abs(low[0]), std::abs(low[1]), std::abs(high[0]), std::abs(high[1])}));
    // Twice the margin, while forCells widens the boxes by one: a line whose shadow falls outside
    // the grid is then clear of every widened box, which lets CollectShadowHits answer with no
    // hits.
    for (int k = 0; k < 2; ++k)
        low[k] -= 2 * margin, high[k] += 2 * margin;
    // About one cell per triangle over the shadows' extent, at most 1024 a side.
    const float area = (high[0] - low[0]) * (high[1] - low[1]);
    // For 200 shadows over 20 by 10 the side is sqrt(200 / 200) = 1, giving 20 by 10 cells. For
    // 4096 shadows over 4096 by 1 the root is also 1, but 4096 / 1024 raises the side to 4.
    cells.cell = std::max({std::sqrt(area / static_cast<float>(boxes.size())), (high[0] - low[0]) / 1024,
                           (high[1] - low[1]) / 1024, margin});
    for (int k = 0; k < 2; ++k)
    {
        cells.lower[k] = low[k];
        cells.size[k] = std::max(1, static_cast<int>(std::ceil((high[k] - low[k]) / cells.cell)));
    }
    const auto at = [&](float value, int k)
    {
        // The clamp keeps a box edge that rounding puts on or past the border inside the grid.
        return std::clamp(static_cast<int>(std::floor((value - cells.lower[k]) / cells.cell)), 0,
                          cells.size[k] - 1);
    };
    const auto forCells = [&](const std::array<float, 4>& box, auto&& visit)
    {
        for (int y = at(box[1] - margin, 1); y <= at(box[3] + margin, 1); ++y)
            for (int x = at(box[0] - margin, 0); x <= at(box[2] + margin, 0); ++x)
                visit(static_cast<std::size_t>(y) * static_cast<std::size_t>(cells.size[0]) +
                      static_cast<std::size_t>(x));
    };
    // Two passes: the count of each cell, then its triangles. Shadows so large that the lists would hold
    // far more than the triangles (long slivers across the whole scan) leave the lines to the tree.
    const std::size_t count =
        static_cast<std::size_t>(cells.size[0]) * static_cast<std::size_t>(cells.size[1]);
    // The count of cell c goes to c + 1, so that the running sum leaves each cell's first entry at
    // c: counts 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5. The sums are 64-bit
    // because they are formed before the limit below is tested.
    std::vector<std::int64_t> starts(count + 1, 0);
    for (const auto& box : boxes)
        forCells(box, [&](std::size_t c) { ++starts[c + 1]; });
    for (std::size_t c = 0; c < count; ++c)
        starts[c + 1] += starts[c];
    // For 1000 triangles the limit is 64000 + 1048576 = 1112576 entries. Tested before the entries
    // are allocated and the starts narrowed to 32 bits.
    if (starts[count] > 64 * static_cast<std::int64_t>(boxes.size()) + (1 << 20))
        return false;
    cells.starts.assign(starts.begin(), starts.end());
    cells.entries.resize(static_cast<std::size_t>(starts[count]));
    // The next free entry of each cell. A copy, since cells.starts must keep the first entries for
    // the queries; the closing total needs no cursor.
    std::vector<int32_t> filled(cells.starts.begin(), cells.starts.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        forCells(boxes[i],
                 [&](std::size_t c) { cells.entries[static_cast<std::size_t>(filled[c]++)] = finite[i]; });
    return true;
}

bool CTriangleLineSearch::CollectShadowHits(const Toolbox::CRay<float>& ray, std::vector<Hit>& hits) const
{
    const Toolbox::CVector<float>& d = ray.direction;
    for (const ShadowCells& cells : m_shadows)
    {
        // Compared exactly, since the ratios hold for this direction alone: a slightly different,
        // scaled or reversed vector goes to the tree.
        if (cells.direction.x != d.x || cells.direction.y != d.y || cells.direction.z != d.z)
            continue;
        const Toolbox::CPoint<float>& o = ray.origin;
        // Written as a negation so that a NaN coordinate also goes to the tree. No hit has been
        // added yet at this point.
        if (!(std::abs(o.x) <= cells.reach && std::abs(o.y) <= cells.reach && std::abs(o.z) <= cells.reach))
            return false;
        const auto s = Shadow(cells, o);
        int at[2];
        for (int k = 0; k < 2; ++k)
        {
            // Kept as a float until its range is checked: converting a value that does not fit an
            // int is undefined.
            const float offset = std::floor((s[k] - cells.lower[k]) / cells.cell);
            if (!(offset >= 0 && offset < static_cast<float>(cells.size[k])))
                return true; // beyond every triangle's shadow: the line meets none
            at[k] = static_cast<int>(offset);
        }
        const std::size_t c = static_cast<std::size_t>(at[1]) * static_cast<std::size_t>(cells.size[0]) +
                              static_cast<std::size_t>(at[0]);
        // One cell is enough, because each triangle is listed in every cell its widened box
        // touches.
        for (int32_t e = cells.starts[c]; e < cells.starts[c + 1]; ++e)
        {
            const int32_t triangle = cells.entries[static_cast<std::size_t>(e)];
            float t = 0;
            if (Meets(ray, triangle, t))
                hits.push_back({triangle, t});
        }
        // Stops at the first match, so a direction given twice to the constructor does not report
        // its hits twice.
        return true;
    }
    return false;
}

bool CTriangleLineSearch::Meets(const Toolbox::CRay<float>& ray, int32_t triangle, float& t) const
{
    // The meeting point and u, v are discarded; callers need only the line parameter t.
    const int* c = &m_triangles[3 * static_cast<std::size_t>(triangle)];
    Toolbox::CPoint<float> point;
    float u = 0, v = 0;
    return IntersectLineTriangle(ray, Corner(m_vertices, c[0]), Corner(m_vertices, c[1]),
                                 Corner(m_vertices, c[2]), point, u, v, t);
}

void CTriangleLineSearch::CollectHits(const Toolbox::CRay<float>& ray, std::vector<Hit>& hits) const
{
    hits.clear();
    if (CollectShadowHits(ray, hits))
        return; // each triangle once: a cell lists it once
    // Starts at node 0 and drops a whole subtree as soon as the line misses its node.
    std::vector<int32_t> stack{0};
    while (!stack.empty())
    {
        const CMeshSearchNode& node = m_nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (!node.CrossesLine(ray))
            continue;
        if (!node.IsLeaf())
        {
            // Pushed in reverse, so that the first child is visited next.
            stack.push_back(node.secondChild);
            stack.push_back(node.firstChild);
            continue;
        }
        for (std::size_t i = 0; i < node.triangleCount; ++i)
        {
            const int32_t triangle = m_leafTriangles[node.firstTriangle + i];
            float t = 0;
            if (Meets(ray, triangle, t))
                hits.push_back({triangle, t});
        }
    }
    // A triangle stored in several leaves the line crosses is met once.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.triangle < b.triangle; });
    // unique removes only neighbours, hence the sort by triangle: 7, 3, 7 becomes 3, 7, 7 and then
    // 3, 7.
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const Hit& a, const Hit& b) { return a.triangle == b.triangle; }),
               hits.end());
}
