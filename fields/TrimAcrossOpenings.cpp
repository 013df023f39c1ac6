#include "fields/TrimAcrossOpenings.h"

#include "fields/CapOpenRims.h"
#include "toolbox/CMesh.h"
#include "toolbox/ClosestPointOnTriangle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace
{

// How far from a cap's plane the lid of the blend lies, and how near a scan's own surface must come for a
// point to be no lid, in voxels.
constexpr float kPlaneVoxels = 3;
constexpr float kSurfaceVoxels = 2;

using Vector = Toolbox::CVector<double>;

Toolbox::CPoint<float> Corner(const CScanArrays& scan, int v)
{
    return {scan.vertices[3 * static_cast<std::size_t>(v)],
            scan.vertices[3 * static_cast<std::size_t>(v) + 1],
            scan.vertices[3 * static_cast<std::size_t>(v) + 2]};
}

// One scan's openings: its caps' planes and its triangles near them, bucketed in cells of the surface
// distance so that a point's near triangles lie in its cell and the 26 around it.
class COpenings
{
public:
    COpenings(const CScanArrays& scan, float voxel) : m_scan(scan), m_cell(kSurfaceVoxels * voxel)
    {
        std::vector<int> capped = scan.triangles;
        CapOpenRims(scan.vertices, capped, m_caps);
        m_reach = kPlaneVoxels * voxel + m_cell;
        for (std::size_t t = 0; !m_caps.empty() && t < scan.triangles.size() / 3; ++t)
            if (NearACap(static_cast<int>(t)))
                Bucket(static_cast<int>(t));
    }

    bool Open() const { return !m_caps.empty(); }

    // Whether p lies across one of the openings: near a cap's plane, over its rim, away from the scan.
    bool Across(const Toolbox::CPoint<float>& p, float voxel) const
    {
        const Vector q(p.x, p.y, p.z);
        const bool overACap =
            std::any_of(m_caps.begin(), m_caps.end(),
                        [&](const CapPlane& cap)
                        {
                            const double off =
                                q.Dot(Vector(cap.normal.x, cap.normal.y, cap.normal.z)) - cap.offset;
                            return std::abs(off) <= kPlaneVoxels * voxel && cap.Over(q);
                        });
        return overACap && !NearTheScan(p);
    }

private:
    // Whether triangle t reaches within m_reach of a cap's plane.
    bool NearACap(int t) const
    {
        for (const CapPlane& cap : m_caps)
        {
            const Vector n(cap.normal.x, cap.normal.y, cap.normal.z);
            double low = INFINITY, high = -INFINITY;
            for (int k = 0; k < 3; ++k)
            {
                const auto c = Corner(m_scan, m_scan.triangles[3 * static_cast<std::size_t>(t) + k]);
                const double off = Vector(c.x, c.y, c.z).Dot(n) - cap.offset;
                low = std::min(low, off), high = std::max(high, off);
            }
            if (low <= m_reach && high >= -m_reach)
                return true;
        }
        return false;
    }

    std::int64_t Cell(float x) const { return static_cast<std::int64_t>(std::floor(x / m_cell)); }

    static std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        const auto part = [](std::int64_t a) { return static_cast<std::uint64_t>(a) & 0x1fffffu; };
        return part(x) | part(y) << 21 | part(z) << 42;
    }

    void Bucket(int t)
    {
        std::int64_t low[3], high[3];
        for (int axis = 0; axis < 3; ++axis)
            low[axis] = INT64_MAX, high[axis] = INT64_MIN;
        for (int k = 0; k < 3; ++k)
        {
            const auto c = Corner(m_scan, m_scan.triangles[3 * static_cast<std::size_t>(t) + k]);
            for (int axis = 0; axis < 3; ++axis)
                low[axis] = std::min(low[axis], Cell(c[axis])),
                high[axis] = std::max(high[axis], Cell(c[axis]));
        }
        // A triangle far larger than the cells (a scan's long sliver) is listed in every cell of its box.
        for (std::int64_t x = low[0]; x <= high[0]; ++x)
            for (std::int64_t y = low[1]; y <= high[1]; ++y)
                for (std::int64_t z = low[2]; z <= high[2]; ++z)
                    m_cells[Key(x, y, z)].push_back(t);
    }

    bool NearTheScan(const Toolbox::CPoint<float>& p) const
    {
        const std::int64_t x = Cell(p.x), y = Cell(p.y), z = Cell(p.z);
        for (std::int64_t i = x - 1; i <= x + 1; ++i)
            for (std::int64_t j = y - 1; j <= y + 1; ++j)
                for (std::int64_t k = z - 1; k <= z + 1; ++k)
                {
                    const auto found = m_cells.find(Key(i, j, k));
                    if (found == m_cells.end())
                        continue;
                    for (const int t : found->second)
                    {
                        const int* c = &m_scan.triangles[3 * static_cast<std::size_t>(t)];
                        const auto nearest = ClosestPointOnTriangle(
                            p, Corner(m_scan, c[0]), Corner(m_scan, c[1]), Corner(m_scan, c[2]));
                        if ((nearest - p).Length() <= m_cell)
                            return true;
                    }
                }
        return false;
    }

    const CScanArrays& m_scan;
    float m_cell;
    float m_reach = 0;
    std::vector<CapPlane> m_caps;
    std::unordered_map<std::uint64_t, std::vector<int>> m_cells;
};

} // namespace

int TrimAcrossOpenings(CMesh& surface, int count, const std::function<const CScanArrays*(int)>& scan,
                       float voxel)
{
    if (!(voxel > 0))
        return 0;
    std::vector<std::unique_ptr<COpenings>> openings;
    for (int i = 0; i < count; ++i)
    {
        const CScanArrays* arrays = scan(i);
        if (!arrays)
            continue;
        openings.push_back(std::make_unique<COpenings>(*arrays, voxel));
        if (!openings.back()->Open())
            return 0; // a scan without an opening has surface wherever the others open
    }
    if (openings.empty())
        return 0;
    std::vector<char> across(static_cast<std::size_t>(surface.GetVertexCount()), 0);
    for (int v = 0; v < surface.GetVertexCount(); ++v)
        across[static_cast<std::size_t>(v)] =
            std::all_of(openings.begin(), openings.end(),
                        [&](const auto& o) { return o->Across(surface.GetVertex(v), voxel); });
    std::vector<int> kept;
    int removed = 0;
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
    {
        if (!surface.IsTriangleSet(t))
            continue;
        const auto& triangle = surface.GetTriangle(t);
        bool lid = false;
        for (int k = 0; k < 3 && !lid; ++k)
            lid = across[static_cast<std::size_t>(triangle.GetVertex(k))] != 0;
        if (lid)
            ++removed;
        else
            kept.push_back(t);
    }
    if (removed > 0)
    {
        CMesh trimmed;
        surface.CopyTriangles(kept, trimmed);
        surface = std::move(trimmed);
    }
    return removed;
}
