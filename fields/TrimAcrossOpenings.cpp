#include "fields/TrimAcrossOpenings.h"

#include "fields/CapOpenRims.h"
#include "toolbox/CMesh.h"
#include "toolbox/CTriangleCells.h"
#include "toolbox/PointSegmentDistance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace
{

// How far from a cap's plane the lid of the blend lies, in voxels.
constexpr float kPlaneVoxels = 3;
// How much nearer a point must lie to a scan's cap than to the scan's own triangles to lie across its
// opening, in voxels: a lid across a slot a few voxels wide lies a voxel or two from the slot's walls, and
// nearer still to its cap.
constexpr float kNearerTheCapVoxels = 0.5f;
// How near a scan's triangles a cap must lie to lie on the scan (a single-layer part's rim), in voxels.
constexpr float kOnTheSheetVoxels = 0.5f;
// How far a rim's corners may lie off its cap's plane for the plane to stand for the opening, in voxels. A
// rim farther off (a slot cut over an ear's tip and down both its sides) bends: what lies across its
// opening is what lies beyond the rim itself, its nearest surface of the scan on the rim.
constexpr float kFlatRimVoxels = 1;
// How much nearer than the rim the scan's surface must lie for a point not to lie beyond the rim, in voxels.
constexpr float kOnTheRimVoxels = 0.05f;

using Vector = Toolbox::CVector<double>;

Toolbox::CPoint<float> Corner(const CScanArrays& scan, int v)
{
    return {scan.vertices[3 * static_cast<std::size_t>(v)],
            scan.vertices[3 * static_cast<std::size_t>(v) + 1],
            scan.vertices[3 * static_cast<std::size_t>(v) + 2]};
}

// One scan's openings: its caps' planes, and its triangles bucketed in cells of the surface distance.
class COpenings
{
public:
    COpenings(const CScanArrays& scan, float voxel)
        : m_scan(scan), m_cell(kOffTheScanVoxels * voxel), m_onTheSheet(kOnTheSheetVoxels * voxel),
          m_near(scan.vertices, scan.triangles, m_cell)
    {
        std::vector<int> capped = scan.triangles;
        CapOpenRims(scan.vertices, capped, m_caps);
        // Every triangle: how near the scan's own surface a point lies decides both whether it lies across
        // an opening and whether the scan holds it.
        m_near.AddAll();
        DropSheetRims(capped);
        KeepBentRims(voxel);
    }

    bool Open() const { return !m_caps.empty(); }
    const std::vector<CapPlane>& Caps() const { return m_caps; }

    // Whether p lies across one of the openings: over a cap's rim, within planeVoxels of its plane, and
    // away from the scan's own triangles (farther than kOffTheScanVoxels, or than the plane, where the cap
    // lies, by kNearerTheCapVoxels: a lid across a narrow slot lies near its walls).
    bool Across(const Toolbox::CPoint<float>& p, float voxel, float planeVoxels) const
    {
        if (const double nearest = NearestCap(p, voxel, planeVoxels); std::isfinite(nearest))
        {
            const float reach = std::min(m_cell, static_cast<float>(nearest) + kNearerTheCapVoxels * voxel);
            if (m_near.Distance(p, reach) > reach)
                return true;
        }
        return BeyondABentRim(p, voxel, planeVoxels);
    }

    // Whether the scan reaches p closed: its own triangles lie within bandVoxels of p and nearer than any
    // of its caps over which p lies within planeVoxels, by kNearerTheCapVoxels. No opening of this scan
    // lies there, however far p lies from its wall within the band.
    bool ClosedAt(const Toolbox::CPoint<float>& p, float voxel, float planeVoxels, float bandVoxels) const
    {
        if (BeyondABentRim(p, voxel, planeVoxels))
            return false;
        const double nearest = NearestCap(p, voxel, planeVoxels);
        const float reach =
            static_cast<float>(std::min<double>(bandVoxels * voxel, nearest - kNearerTheCapVoxels * voxel));
        return reach > 0 && m_near.Distance(p, reach) <= reach;
    }

    // Whether the scan's own surface lies within kOffTheScanVoxels of p.
    bool Holds(const Toolbox::CPoint<float>& p) const { return NearTheScan(p); }

private:
    // Leaves out the caps that lie on the scan's own triangles: the rim of a single-layer part (a crest, a
    // flap, a fan of triangles) bounds surface, not an opening, so the blend's surface over it is the
    // scan's. A rim is such when half of its cap's area at least lies on the scan (within kOnTheSheetVoxels:
    // the cap over a slot a few voxels wide lies a voxel or two from the slot's walls, and is an opening).
    // capped: the scan's triangles followed by the caps', one per plane of m_caps.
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
            if (m_near.Distance(middle, m_onTheSheet) <= m_onTheSheet)
                on += area;
        }
        std::erase_if(m_caps,
                      [&](const CapPlane& cap)
                      {
                          const auto& [on, all] = areas[cap.outline.get()];
                          return 2 * on >= all;
                      });
    }

    // Keeps the edges of the rims that bend (their corners farther than kFlatRimVoxels off their caps'
    // planes), and the box around them.
    void KeepBentRims(float voxel)
    {
        const CapPlane::Outline* last = nullptr;
        for (const CapPlane& cap : m_caps)
        {
            const CapPlane::Outline* outline = cap.outline.get();
            if (outline == last || !(outline->depth > kFlatRimVoxels * voxel))
                continue;
            last = outline;
            for (std::size_t k = 0; k < outline->loop.size(); ++k)
            {
                const auto a = Corner(m_scan, outline->loop[k]),
                           b = Corner(m_scan, outline->loop[(k + 1) % outline->loop.size()]);
                m_bentRims.emplace_back(a, b);
                for (int i = 0; i < 3; ++i)
                    m_bentLow[i] = std::min({m_bentLow[i], a[i], b[i]}),
                    m_bentHigh[i] = std::max({m_bentHigh[i], a[i], b[i]});
            }
        }
    }

    // Whether p lies beyond a rim that bends, within planeVoxels of it: the scan's surface nearest p is the
    // rim's (no nearer by kOnTheRimVoxels), and farther than kNearerTheCapVoxels. The lid across a slot
    // over a crest lies so all along the slot, whichever way the slot's rim runs.
    bool BeyondABentRim(const Toolbox::CPoint<float>& p, float voxel, float planeVoxels) const
    {
        const float reach = planeVoxels * voxel;
        for (int i = 0; i < 3; ++i)
            if (p[i] < m_bentLow[i] - reach || p[i] > m_bentHigh[i] + reach)
                return false;
        float rim = INFINITY;
        for (const auto& [a, b] : m_bentRims)
            rim = std::min(rim, PointSegmentDistance(p, a, b));
        if (!(rim <= reach) || rim <= kNearerTheCapVoxels * voxel)
            return false;
        const float onTheRim = rim - kOnTheRimVoxels * voxel;
        return m_near.Distance(p, onTheRim) > onTheRim;
    }

    bool NearTheScan(const Toolbox::CPoint<float>& p) const { return m_near.Distance(p, m_cell) <= m_cell; }

    // The distance from p to the plane of the nearest cap over whose rim it lies within planeVoxels of the
    // plane; infinity when none.
    double NearestCap(const Toolbox::CPoint<float>& p, float voxel, float planeVoxels) const
    {
        const Vector q(p.x, p.y, p.z);
        double nearest = INFINITY;
        for (const CapPlane& cap : m_caps)
        {
            const double off = std::abs(q.Dot(Vector(cap.normal.x, cap.normal.y, cap.normal.z)) - cap.offset);
            if (off <= planeVoxels * voxel && off < nearest && cap.Over(q))
                nearest = off;
        }
        return nearest;
    }

    const CScanArrays& m_scan;
    float m_cell;
    float m_onTheSheet;
    std::vector<CapPlane> m_caps;
    CTriangleCells m_near;                                                             // the scan's triangles
    std::vector<std::pair<Toolbox::CPoint<float>, Toolbox::CPoint<float>>> m_bentRims; // their edges
    Toolbox::CPoint<float> m_bentLow{INFINITY, INFINITY, INFINITY},
        m_bentHigh{-INFINITY, -INFINITY, -INFINITY};
};

} // namespace

namespace
{

// Whether p lies across an opening of the scans: across the opening of one of them at least (COpenings::
// Across), and across one of every other or away from its surface (a scan cut higher or lower than the
// rest has no surface there: the lid of the blend lies between their cuts). A scan whose surface lies near
// p, and not across its opening, holds p: the blend there is that scan's surface. So does an open scan whose
// own surface lies within bandVoxels of p and nearer than its caps (COpenings::ClosedAt): between cuts at
// different levels, the blend's wall that the weights draw a few voxels off the one scan closed there is
// no lid, though the other scan is open there.
bool LiesAcrossTheOpenings(const std::vector<std::unique_ptr<COpenings>>& openings,
                           const Toolbox::CPoint<float>& p, float voxel, float planeVoxels, float bandVoxels)
{
    bool across = false;
    for (const auto& o : openings)
    {
        const bool here = o->Open() && o->Across(p, voxel, planeVoxels);
        if (!here && o->Holds(p))
            return false;
        across = across || here;
    }
    // Asked last, of the few points across: its reach is the band's.
    return across && std::none_of(openings.begin(), openings.end(),
                                  [&](const auto& o)
                                  { return o->Open() && o->ClosedAt(p, voxel, planeVoxels, bandVoxels); });
}

// How far apart the scans' cuts lie, in voxels: the largest distance of a point of one scan's cap plane
// from another scan's cap plane (0 for one scan).
float CutsApart(const std::vector<std::unique_ptr<COpenings>>& openings, float voxel)
{
    double apart = 0;
    for (std::size_t i = 0; i < openings.size(); ++i)
        for (std::size_t j = 0; j < openings.size(); ++j)
            if (i != j)
                for (const CapPlane& a : openings[i]->Caps())
                    for (const CapPlane& b : openings[j]->Caps())
                    {
                        const Vector onB =
                            static_cast<double>(b.offset) * Vector(b.normal.x, b.normal.y, b.normal.z);
                        apart = std::max(
                            apart, std::abs(onB.Dot(Vector(a.normal.x, a.normal.y, a.normal.z)) - a.offset));
                    }
    return static_cast<float>(apart / voxel);
}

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
                                    const std::function<bool(const Toolbox::CPoint<float>&)>& unheld,
                                    const TrimForEach& forEach)
{
    CTrimmedOpenings trimmed;
    if (!(voxel > 0))
        return trimmed;
    const auto each = [&](int n, const std::function<void(int)>& visit)
    {
        if (forEach)
            return forEach(n, visit);
        for (int i = 0; i < n; ++i)
            visit(i);
        return true;
    };
    // The scans are asked in order; their openings are found side by side.
    std::vector<const CScanArrays*> arrays;
    for (int i = 0; i < count; ++i)
        if (const CScanArrays* read = scan(i))
            arrays.push_back(read);
    std::vector<std::unique_ptr<COpenings>> openings(arrays.size());
    if (!each(static_cast<int>(arrays.size()),
              [&](int i) { openings[i] = std::make_unique<COpenings>(*arrays[i], voxel); }))
    {
        trimmed.stopped = true;
        return trimmed;
    }
    if (std::none_of(openings.begin(), openings.end(), [](const auto& o) { return o->Open(); }))
        return trimmed;
    const float bandVoxels = std::max(kPlaneVoxels, lidVoxels);
    const auto acrossAll = [&](int v, float planeVoxels)
    { return LiesAcrossTheOpenings(openings, surface.GetVertex(v), voxel, planeVoxels, bandVoxels); };
    // 1: a vertex of the lid, 2: one of what hangs from it that no scan holds.
    std::vector<char> lid(static_cast<std::size_t>(surface.GetVertexCount()), 0);
    // The lid may bow as far as the blend's band reaches from the caps, and lie anywhere between the scans'
    // cuts, however far apart.
    const float planeVoxels = std::max(kPlaneVoxels, lidVoxels) + CutsApart(openings, voxel);
    if (!each(surface.GetVertexCount(),
              [&](int v) { lid[static_cast<std::size_t>(v)] = acrossAll(v, planeVoxels); }))
    {
        trimmed.stopped = true;
        return trimmed;
    }
    if (std::find(lid.begin(), lid.end(), 1) == lid.end())
        return trimmed;
    const std::vector<std::vector<int>> around = TrianglesAround(surface);
    if (unheld)
        GrowLid(surface, around, lid, 2, [&](int v) { return unheld(surface.GetVertex(v)); });
    std::vector<int> kept, removed;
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
            ++(part == 1 ? trimmed.lid : trimmed.unheld), removed.push_back(t);
    }
    if (trimmed.lid + trimmed.unheld > 0)
    {
        trimmed.lidPlace = PlaceOfPiece(surface, removed);
        CMesh copy;
        surface.CopyTriangles(kept, copy);
        surface = std::move(copy);
    }
    return trimmed;
}
