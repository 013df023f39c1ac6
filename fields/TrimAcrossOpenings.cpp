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
// distance.
class COpenings
{
public:
    // lidVoxels: how far from a cap's plane the lid may bulge (at least kPlaneVoxels).
    COpenings(const CScanArrays& scan, float voxel, float lidVoxels)
        : m_scan(scan), m_cell(kSurfaceVoxels * voxel), m_near(scan.vertices, scan.triangles, m_cell)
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

// Adds to lid the vertices joined to it through triangles whose corners bulge lies across every opening
// (bulge), so that a lid bowed farther from the caps' planes goes whole.
void GrowLid(const CMesh& surface, std::vector<char>& lid, const std::vector<char>& bulge)
{
    std::vector<std::vector<int>> around(lid.size());
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
        if (surface.IsTriangleSet(t))
            for (int k = 0; k < 3; ++k)
                around[static_cast<std::size_t>(surface.GetTriangle(t).GetVertex(k))].push_back(t);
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
                    !lid[c] && bulge[c])
                    lid[c] = 1, front.push_back(static_cast<int>(c));
    }
}

} // namespace

int TrimAcrossOpenings(CMesh& surface, int count, const std::function<const CScanArrays*(int)>& scan,
                       float voxel, float lidVoxels)
{
    if (!(voxel > 0))
        return 0;
    std::vector<std::unique_ptr<COpenings>> openings;
    for (int i = 0; i < count; ++i)
    {
        const CScanArrays* arrays = scan(i);
        if (!arrays)
            continue;
        openings.push_back(std::make_unique<COpenings>(*arrays, voxel, lidVoxels));
        if (!openings.back()->Open())
            return 0; // a scan without an opening has surface wherever the others open
    }
    if (openings.empty())
        return 0;
    const auto acrossAll = [&](int v, float planeVoxels)
    {
        return std::all_of(openings.begin(), openings.end(),
                           [&](const auto& o)
                           { return o->Across(surface.GetVertex(v), voxel, planeVoxels); });
    };
    std::vector<char> across(static_cast<std::size_t>(surface.GetVertexCount()), 0);
    for (int v = 0; v < surface.GetVertexCount(); ++v)
        across[static_cast<std::size_t>(v)] = acrossAll(v, kPlaneVoxels);
    if (lidVoxels > kPlaneVoxels && std::find(across.begin(), across.end(), 1) != across.end())
    {
        std::vector<char> bulge(across.size(), 0);
        for (int v = 0; v < surface.GetVertexCount(); ++v)
            bulge[static_cast<std::size_t>(v)] =
                !across[static_cast<std::size_t>(v)] && acrossAll(v, lidVoxels);
        GrowLid(surface, across, bulge);
    }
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
