#include "fields/TrimAcrossOpenings.h"

#include "fields/CapOpenRims.h"
#include "toolbox/CMesh.h"
#include "toolbox/CTriangleCells.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace
{

// How far from a cap's plane the lid of the blend lies, in voxels.
constexpr float kPlaneVoxels = 3;

using Vector = Toolbox::CVector<double>;

Toolbox::CPoint<float> Corner(const CScanArrays& scan, int v)
{
    return {scan.vertices[3 * static_cast<std::size_t>(v)],
            scan.vertices[3 * static_cast<std::size_t>(v) + 1],
            scan.vertices[3 * static_cast<std::size_t>(v) + 2]};
}

// One scan's openings: its caps' planes and its triangles near them, bucketed in cells of the surface
// distance.
class COpenings
{
public:
    // lidVoxels: how far from a cap's plane the lid may bulge (at least kPlaneVoxels).
    COpenings(const CScanArrays& scan, float voxel, float lidVoxels)
        : m_scan(scan), m_cell(kOffTheScanVoxels * voxel), m_near(scan.vertices, scan.triangles, m_cell)
    {
        std::vector<int> capped = scan.triangles;
        CapOpenRims(scan.vertices, capped, m_caps);
        m_reach = std::max(kPlaneVoxels, lidVoxels) * voxel + m_cell;
        for (std::size_t t = 0; !m_caps.empty() && t < scan.triangles.size() / 3; ++t)
            if (NearACap(static_cast<int>(t)))
                m_near.Add(static_cast<int>(t));
        DropSheetRims(capped);
    }

    bool Open() const { return !m_caps.empty(); }

    // Whether p lies across one of the openings: within planeVoxels of a cap's plane, over its rim, away
    // from the scan.
    bool Across(const Toolbox::CPoint<float>& p, float voxel, float planeVoxels) const
    {
        const Vector q(p.x, p.y, p.z);
        const bool overACap =
            std::any_of(m_caps.begin(), m_caps.end(),
                        [&](const CapPlane& cap)
                        {
                            const double off =
                                q.Dot(Vector(cap.normal.x, cap.normal.y, cap.normal.z)) - cap.offset;
                            return std::abs(off) <= planeVoxels * voxel && cap.Over(q);
                        });
        return overACap && !NearTheScan(p);
    }

private:
    // Leaves out the caps that lie on the scan's own triangles: the rim of a single-layer part (a crest, a
    // flap, a fan of triangles) bounds surface, not an opening, so the blend's surface over it is the
    // scan's. A rim is such when half of its cap's area at least lies within the surface distance of the
    // scan. capped: the scan's triangles followed by the caps', one per plane of m_caps.
    void DropSheetRims(const std::vector<int>& capped)
    {
        std::map<const CapPlane::Outline*, std::pair<double, double>> areas; // on the scan, in all
        const std::size_t first = m_scan.triangles.size() / 3;
        for (std::size_t k = 0; k < m_caps.size(); ++k)
        {
            const int* c = &capped[3 * (first + k)];
            const auto a = Corner(m_scan, c[0]), b = Corner(m_scan, c[1]), d = Corner(m_scan, c[2]);
            const double area = Toolbox::CrossProduct(b - a, d - a).Length() / 2;
            const Toolbox::CPoint<float> middle((a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3,
                                                (a.z + b.z + d.z) / 3);
            auto& [on, all] = areas[m_caps[k].outline.get()];
            all += area;
            if (NearTheScan(middle))
                on += area;
        }
        std::erase_if(m_caps,
                      [&](const CapPlane& cap)
                      {
                          const auto& [on, all] = areas[cap.outline.get()];
                          return 2 * on >= all;
                      });
    }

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

    bool NearTheScan(const Toolbox::CPoint<float>& p) const { return m_near.Distance(p, m_cell) <= m_cell; }

    const CScanArrays& m_scan;
    float m_cell;
    float m_reach = 0;
    std::vector<CapPlane> m_caps;
    CTriangleCells m_near; // the scan's triangles near its caps' planes
};

} // namespace

namespace
{

// Each vertex's set triangles.
std::vector<std::vector<int>> TrianglesAround(const CMesh& surface)
{
    std::vector<std::vector<int>> around(static_cast<std::size_t>(surface.GetVertexCount()));
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
        if (surface.IsTriangleSet(t))
            for (int k = 0; k < 3; ++k)
                around[static_cast<std::size_t>(surface.GetTriangle(t).GetVertex(k))].push_back(t);
    return around;
}

// Marks in lid with mark the vertices joined to the lid (its vertices marked already) through triangles
// whose corners joins answers true for, so that what hangs from the lid goes with it. joins is asked once
// for each vertex next to the lid as it grows, and for no other.
void GrowLid(const CMesh& surface, const std::vector<std::vector<int>>& around, std::vector<char>& lid,
             char mark, const std::function<bool(int)>& joins)
{
    std::vector<char> asked(lid.size(), 0);
    std::vector<int> front;
    for (std::size_t v = 0; v < lid.size(); ++v)
        if (lid[v])
            front.push_back(static_cast<int>(v));
    while (!front.empty())
    {
        const int v = front.back();
        front.pop_back();
        for (const int t : around[static_cast<std::size_t>(v)])
            for (int k = 0; k < 3; ++k)
                if (const auto c = static_cast<std::size_t>(surface.GetTriangle(t).GetVertex(k));
                    !lid[c] && !asked[c])
                {
                    asked[c] = 1;
                    if (joins(static_cast<int>(c)))
                        lid[c] = mark, front.push_back(static_cast<int>(c));
                }
    }
}

} // namespace

CTrimmedOpenings TrimAcrossOpenings(CMesh& surface, int count,
                                    const std::function<const CScanArrays*(int)>& scan, float voxel,
                                    float lidVoxels,
                                    const std::function<bool(const Toolbox::CPoint<float>&)>& unheld)
{
    CTrimmedOpenings trimmed;
    if (!(voxel > 0))
        return trimmed;
    std::vector<std::unique_ptr<COpenings>> openings;
    for (int i = 0; i < count; ++i)
    {
        const CScanArrays* arrays = scan(i);
        if (!arrays)
            continue;
        openings.push_back(std::make_unique<COpenings>(*arrays, voxel, lidVoxels));
        if (!openings.back()->Open())
            return trimmed; // a scan without an opening has surface wherever the others open
    }
    if (openings.empty())
        return trimmed;
    const auto acrossAll = [&](int v, float planeVoxels)
    {
        return std::all_of(openings.begin(), openings.end(),
                           [&](const auto& o)
                           { return o->Across(surface.GetVertex(v), voxel, planeVoxels); });
    };
    // 1: a vertex of the lid, 2: one of what hangs from it that no scan holds.
    std::vector<char> lid(static_cast<std::size_t>(surface.GetVertexCount()), 0);
    for (int v = 0; v < surface.GetVertexCount(); ++v)
        lid[static_cast<std::size_t>(v)] = acrossAll(v, kPlaneVoxels);
    if (std::find(lid.begin(), lid.end(), 1) == lid.end())
        return trimmed;
    const std::vector<std::vector<int>> around = TrianglesAround(surface);
    if (lidVoxels > kPlaneVoxels)
        GrowLid(surface, around, lid, 1, [&](int v) { return acrossAll(v, lidVoxels); });
    if (unheld)
        GrowLid(surface, around, lid, 2, [&](int v) { return unheld(surface.GetVertex(v)); });
    std::vector<int> kept;
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
    {
        if (!surface.IsTriangleSet(t))
            continue;
        const auto& triangle = surface.GetTriangle(t);
        char part = 0;
        for (int k = 0; k < 3; ++k)
            if (const char c = lid[static_cast<std::size_t>(triangle.GetVertex(k))]; c != 0)
                part = part == 0 ? c : std::min(part, c);
        if (part == 0)
            kept.push_back(t);
        else
            ++(part == 1 ? trimmed.lid : trimmed.unheld);
    }
    if (trimmed.lid + trimmed.unheld > 0)
    {
        CMesh copy;
        surface.CopyTriangles(kept, copy);
        surface = std::move(copy);
    }
    return trimmed;
}
