#include "fields/TrimAcrossOpenings.h"

#include "fields/CapOpenRims.h"
#include "fields/CloseHolesBesideRims.h"
#include "fields/MeasureAgainstScans.h"
#include "fields/VertexForest.h"
#include "toolbox/CMesh.h"
#include "toolbox/CTriangleCells.h"
#include "toolbox/PointSegmentDistance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>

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
using Outline = CapPlane::Outline;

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
        FindPiecesApart();
        DropSheetRims(capped);
        KeepBentRims(voxel);
    }

    bool Open() const { return !m_caps.empty(); }
    const std::vector<CapPlane>& Caps() const { return m_caps; }

    // The opening p lies across (its rim's outline; null when none): over a cap's rim, within planeVoxels
    // of its plane, and away from the scan's own triangles (farther than kOffTheScanVoxels, or than the
    // plane, where the cap lies, by kNearerTheCapVoxels: a lid across a narrow slot lies near its walls);
    // or, with bentRims, beyond a rim that bends (BeyondABentRim).
    const Outline* Across(const Toolbox::CPoint<float>& p, float voxel, float planeVoxels,
                          bool bentRims) const
    {
        if (const auto [nearest, outline] = NearestCap(p, voxel, planeVoxels); outline)
        {
            const float reach = std::min(m_cell, static_cast<float>(nearest) + kNearerTheCapVoxels * voxel);
            if (m_near.Distance(p, reach) > reach)
                return outline;
        }
        return bentRims ? BeyondABentRim(p, voxel, planeVoxels) : nullptr;
    }

    // Whether the scan reaches p closed: its own triangles lie within bandVoxels of p and nearer than any
    // of its caps over which p lies within planeVoxels, by kNearerTheCapVoxels. No opening of this scan
    // lies there, however far p lies from its wall within the band.
    bool ClosedAt(const Toolbox::CPoint<float>& p, float voxel, float planeVoxels, float bandVoxels) const
    {
        if (BeyondABentRim(p, voxel, planeVoxels))
            return false;
        const double nearest = NearestCap(p, voxel, planeVoxels).first;
        const float reach =
            static_cast<float>(std::min<double>(bandVoxels * voxel, nearest - kNearerTheCapVoxels * voxel));
        return reach > 0 && m_near.Distance(p, reach) <= reach;
    }

    // Whether the scan's own surface lies within kOffTheScanVoxels of p.
    bool Holds(const Toolbox::CPoint<float>& p) const { return NearTheScan(p); }

    // Whether a piece of the scan apart from its largest (by triangles) lies within voxels of p.
    bool HoldsApart(const Toolbox::CPoint<float>& p, float voxels, float voxel) const
    {
        return m_apart && m_apart->Distance(p, voxels * voxel) <= voxels * voxel;
    }

    // Whether the scan's own surface lies within voxels of p.
    bool Within(const Toolbox::CPoint<float>& p, float voxels, float voxel) const
    {
        return m_near.Distance(p, voxels * voxel) <= voxels * voxel;
    }

private:
    // Buckets the triangles of the scan's pieces (joined through corners) apart from its largest, if any.
    void FindPiecesApart()
    {
        std::vector<int> root(m_scan.vertices.size() / 3);
        std::iota(root.begin(), root.end(), 0);
        const std::size_t count = m_scan.triangles.size() / 3;
        for (std::size_t t = 0; t < count; ++t)
            for (int k = 1; k < 3; ++k)
                Join(root, m_scan.triangles[3 * t], m_scan.triangles[3 * t + k]);
        std::map<int, int> sizes;
        for (std::size_t t = 0; t < count; ++t)
            ++sizes[Root(root, m_scan.triangles[3 * t])];
        if (sizes.size() < 2)
            return;
        const int largest = std::max_element(sizes.begin(), sizes.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; })
                                ->first;
        for (std::size_t t = 0; t < count; ++t)
            if (Root(root, m_scan.triangles[3 * t]) != largest)
                m_apartTriangles.insert(m_apartTriangles.end(), &m_scan.triangles[3 * t],
                                        &m_scan.triangles[3 * t] + 3);
        m_apart = std::make_unique<CTriangleCells>(m_scan.vertices, m_apartTriangles, m_cell);
        m_apart->AddAll();
    }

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
                m_bentRims.push_back({a, b, outline});
                for (int i = 0; i < 3; ++i)
                    m_bentLow[i] = std::min({m_bentLow[i], a[i], b[i]}),
                    m_bentHigh[i] = std::max({m_bentHigh[i], a[i], b[i]});
            }
        }
    }

    // Whether p lies beyond a rim that bends, within planeVoxels of it: the scan's surface nearest p is the
    // rim's (no nearer by kOnTheRimVoxels), and farther than kNearerTheCapVoxels. The lid across a slot
    // over a crest lies so all along the slot, whichever way the slot's rim runs. Returns that rim's
    // outline, or null.
    const Outline* BeyondABentRim(const Toolbox::CPoint<float>& p, float voxel, float planeVoxels) const
    {
        const float reach = planeVoxels * voxel;
        for (int i = 0; i < 3; ++i)
            if (p[i] < m_bentLow[i] - reach || p[i] > m_bentHigh[i] + reach)
                return nullptr;
        float rim = INFINITY;
        const Outline* nearest = nullptr;
        for (const BentEdge& edge : m_bentRims)
            if (const float d = PointSegmentDistance(p, edge.a, edge.b); d < rim)
                rim = d, nearest = edge.outline;
        if (!(rim <= reach) || rim <= kNearerTheCapVoxels * voxel)
            return nullptr;
        const float onTheRim = rim - kOnTheRimVoxels * voxel;
        return m_near.Distance(p, onTheRim) > onTheRim ? nearest : nullptr;
    }

    bool NearTheScan(const Toolbox::CPoint<float>& p) const { return m_near.Distance(p, m_cell) <= m_cell; }

    // The distance from p to the plane of the nearest cap over whose rim it lies within planeVoxels of the
    // plane, and the rim's outline; infinity and null when none.
    std::pair<double, const Outline*> NearestCap(const Toolbox::CPoint<float>& p, float voxel,
                                                 float planeVoxels) const
    {
        const Vector q(p.x, p.y, p.z);
        std::pair<double, const Outline*> nearest{INFINITY, nullptr};
        for (const CapPlane& cap : m_caps)
        {
            const double off = std::abs(q.Dot(Vector(cap.normal.x, cap.normal.y, cap.normal.z)) - cap.offset);
            if (off <= planeVoxels * voxel && off < nearest.first && cap.Over(q))
                nearest = {off, cap.outline.get()};
        }
        return nearest;
    }

    struct BentEdge
    {
        Toolbox::CPoint<float> a, b;
        const Outline* outline;
    };

    const CScanArrays& m_scan;
    float m_cell;
    float m_onTheSheet;
    std::vector<CapPlane> m_caps;
    CTriangleCells m_near;             // the scan's triangles
    std::vector<int> m_apartTriangles; // those of its pieces apart from its largest
    std::unique_ptr<CTriangleCells> m_apart;
    std::vector<BentEdge> m_bentRims; // their edges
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
// bentRims: whether a point beyond a bent rim lies across its opening (COpenings::Across), as a vertex of
// the blend does; a cap over a small hole beside a rim is judged by the caps' planes alone.
// Returns whether p lies in the lid, with across[i] the outline of scan i's opening it lies across (null for
// none; all null when p lies in no lid).
bool LiesAcrossTheOpenings(const std::vector<std::unique_ptr<COpenings>>& openings,
                           const Toolbox::CPoint<float>& p, float voxel, float planeVoxels, float bandVoxels,
                           const Outline** across, bool bentRims = true)
{
    std::fill(across, across + openings.size(), nullptr);
    bool any = false;
    for (std::size_t i = 0; i < openings.size(); ++i)
    {
        const auto& o = openings[i];
        across[i] = o->Open() ? o->Across(p, voxel, planeVoxels, bentRims) : nullptr;
        if (!across[i] && o->Holds(p))
        {
            std::fill(across, across + openings.size(), nullptr);
            return false;
        }
        any = any || across[i];
    }
    // Asked last, of the few points across: its reach is the band's.
    const bool lid =
        any && std::none_of(openings.begin(), openings.end(),
                            [&](const auto& o)
                            { return o->Open() && o->ClosedAt(p, voxel, planeVoxels, bandVoxels); });
    if (!lid)
        std::fill(across, across + openings.size(), nullptr);
    return lid;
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

// Numbers the parts of surface made of the vertices keep answers true for, joined through triangles, in the
// order of their first vertex: each vertex's part (-1 for those left out), and each part's first vertex and
// size.
struct CParts
{
    std::vector<int> part;
    std::vector<int> first, sizes;
};

CParts JoinedParts(const CMesh& surface, const std::vector<std::vector<int>>& around,
                   const std::function<bool(std::size_t)>& keep)
{
    CParts parts;
    parts.part.assign(around.size(), -1);
    for (std::size_t s = 0; s < around.size(); ++s)
    {
        if (!keep(s) || parts.part[s] >= 0)
            continue;
        const int p = static_cast<int>(parts.first.size());
        parts.first.push_back(static_cast<int>(s));
        parts.sizes.push_back(0);
        parts.part[s] = p;
        for (std::vector<int> front{static_cast<int>(s)}; !front.empty();)
        {
            const int v = front.back();
            front.pop_back();
            ++parts.sizes.back();
            for (const int t : around[static_cast<std::size_t>(v)])
                for (int k = 0; k < 3; ++k)
                    if (const auto c = static_cast<std::size_t>(surface.GetTriangle(t).GetVertex(k));
                        parts.part[c] < 0 && keep(c))
                        parts.part[c] = p, front.push_back(static_cast<int>(c));
        }
    }
    return parts;
}

// Takes out of lid the parts that would punch a hole of their own in surface the scans hold: on each piece
// of surface, across each opening (the outlines one part lies across are one opening), every part of the
// lid but the largest (the first of equal ones), unless it reaches farther than kOnTheScansVoxels from
// every scan (beyond answers true for one of its vertices). Beside the lid the blend's surface passes a
// hair farther than kOffTheScanVoxels from the scans where its neighbours pass nearer: a vertex or a few
// ringed by surface the scans hold, no opening of theirs. A part reaching farther is no such dent of their
// surface but a flap of the blend alone (one hanging into the body beside the rim, its root on the wall):
// it goes with the lid. A piece of its own (a speck of the blend across the opening) keeps its part of the
// lid.
void FillPinholes(const CMesh& surface, const std::vector<std::vector<int>>& around,
                  const std::vector<const Outline*>& across, std::size_t scans,
                  const std::function<bool(int)>& beyond, std::vector<char>& lid)
{
    const CParts parts = JoinedParts(surface, around, [&](std::size_t v) { return lid[v] != 0; });
    if (parts.first.size() < 2)
        return;
    const CParts pieces = JoinedParts(surface, around, [](std::size_t) { return true; });
    std::map<const Outline*, const Outline*> joined;
    const auto root = [&](const Outline* o)
    {
        for (auto it = joined.find(o); it != joined.end() && it->second != o; it = joined.find(o))
            o = it->second;
        return o;
    };
    // A vertex's first opening; it lies across one at least.
    const auto firstOpening = [&](std::size_t v) {
        return *std::find_if(&across[v * scans], &across[v * scans] + scans,
                             [](const Outline* o) { return o; });
    };
    for (std::size_t v = 0; v < lid.size(); ++v)
        for (std::size_t i = 0; i < scans && lid[v]; ++i)
            if (across[v * scans + i])
            {
                const Outline *a = root(across[v * scans + i]),
                              *b = root(firstOpening(static_cast<std::size_t>(parts.first[parts.part[v]])));
                joined[a] = joined[b] = b;
            }
    const auto opening = [&](std::size_t p)
    {
        const auto v = static_cast<std::size_t>(parts.first[p]);
        return std::make_pair(pieces.part[v], root(firstOpening(v)));
    };
    std::map<std::pair<int, const Outline*>, int> largest;
    for (std::size_t p = 0; p < parts.first.size(); ++p)
        if (const auto [it, fresh] = largest.try_emplace(opening(p), static_cast<int>(p));
            !fresh && parts.sizes[p] > parts.sizes[static_cast<std::size_t>(it->second)])
            it->second = static_cast<int>(p);
    // Each smaller part's vertices are asked until one lies beyond.
    std::vector<char> flap(parts.first.size(), 0);
    for (std::size_t v = 0; v < lid.size(); ++v)
        if (const int p = parts.part[v]; p >= 0 && !flap[static_cast<std::size_t>(p)] &&
                                         largest[opening(static_cast<std::size_t>(p))] != p &&
                                         beyond(static_cast<int>(v)))
            flap[static_cast<std::size_t>(p)] = 1;
    for (std::size_t v = 0; v < lid.size(); ++v)
        if (const int p = parts.part[v]; p >= 0 && !flap[static_cast<std::size_t>(p)] &&
                                         largest[opening(static_cast<std::size_t>(p))] != p)
            lid[v] = 0;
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

// Where the openings left lie and how large they are: their rims' points (the corners the removed
// triangles share with the kept ones), as the user measures an opening; the removed triangles' corners when
// they meet no kept one.
CPiecePlace PlaceOfOpening(const CMesh& surface, const std::vector<int>& kept,
                           const std::vector<int>& removed)
{
    std::vector<char> onKept(static_cast<std::size_t>(surface.GetVertexCount()), 0), onRim(onKept);
    for (const int t : kept)
        for (int k = 0; k < 3; ++k)
            onKept[static_cast<std::size_t>(surface.GetTriangle(t).GetVertex(k))] = 1;
    std::vector<Toolbox::CPoint<float>> rim;
    for (const int t : removed)
        for (int k = 0; k < 3; ++k)
            if (const auto v = static_cast<std::size_t>(surface.GetTriangle(t).GetVertex(k));
                onKept[v] && !onRim[v])
                onRim[v] = 1, rim.push_back(surface.GetVertex(static_cast<int>(v)));
    return rim.empty() ? PlaceOfPiece(surface, removed)
                       : PlaceOfPoints(rim, static_cast<int>(removed.size()));
}

// The triangles capping the small holes the closing left (CloseHolesBesideRims) where the scans hold the
// surface across them, judged over the whole cap: every corner of the hole's rim and the middle of every
// cap triangle within kOnTheScansVoxels of a scan, and half the cap's area at least in triangles whose
// middle lies in no lid (LiesAcrossTheOpenings, by the caps' planes: a small cap beside a bent rim has the
// rim for its nearest surface of the scan, which the rule for bent rims would take for lid however the
// scans hold it; a small opening of theirs lies on their cap, off their surface) and within
// kOffTheScanVoxels of a scan. A hole a few voxels across beside a slot's rim, where the blend rounds over
// the wall's edge a voxel or two inside the scans, has its middle a little beyond kOffTheScanVoxels; an
// opening the scans share lies on their caps for most of its area. Such a hole is the root of a flap of
// the blend that went with the lid, where the wall the scans hold goes on across it; putting back the
// triangles removed there would put back the flap. holes: each a loop as a cap runs it, on kept triangles;
// a hole with a corner on no kept triangle of part is passed over.
std::vector<int> CapsOfHeldHoles(const CMesh& surface, const std::vector<std::vector<int>>& around,
                                 const std::vector<char>& part, const std::vector<std::vector<int>>& holes,
                                 const std::vector<std::unique_ptr<COpenings>>& openings, float voxel,
                                 float planeVoxels, float bandVoxels)
{
    std::vector<int> caps;
    if (holes.empty())
        return caps;
    std::vector<float> vertices;
    for (int v = 0; v < surface.GetVertexCount(); ++v)
        vertices.insert(vertices.end(),
                        {surface.GetVertex(v).x, surface.GetVertex(v).y, surface.GetVertex(v).z});
    const auto near = [&](const Toolbox::CPoint<float>& p, float voxels)
    {
        return std::any_of(openings.begin(), openings.end(),
                           [&](const auto& o) { return o->Within(p, voxels, voxel); });
    };
    std::vector<const Outline*> across(openings.size());
    for (const std::vector<int>& hole : holes)
    {
        const bool onTheScans = std::all_of(
            hole.begin(), hole.end(),
            [&](int v)
            {
                const auto& ts = around[static_cast<std::size_t>(v)];
                return std::any_of(ts.begin(), ts.end(),
                                   [&](int t) { return part[static_cast<std::size_t>(t)] == 0; }) &&
                       near(surface.GetVertex(v), kOnTheScansVoxels);
            });
        if (!onTheScans)
            continue;
        std::vector<int> cap;
        CapLoop(vertices, hole, cap);
        double heldArea = 0, area = 0;
        bool within = !cap.empty();
        for (std::size_t t = 0; t < cap.size() && within; t += 3)
        {
            const auto a = surface.GetVertex(cap[t]), b = surface.GetVertex(cap[t + 1]),
                       c = surface.GetVertex(cap[t + 2]);
            const Toolbox::CPoint<float> middle((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3,
                                                (a.z + b.z + c.z) / 3);
            const double size = Toolbox::CrossProduct(b - a, c - a).Length() / 2;
            area += size;
            within = near(middle, kOnTheScansVoxels);
            if (within && near(middle, kOffTheScanVoxels) &&
                !LiesAcrossTheOpenings(openings, middle, voxel, planeVoxels, bandVoxels, across.data(),
                                       false))
                heldArea += size;
        }
        if (within && 2 * heldArea >= area)
            caps.insert(caps.end(), cap.begin(), cap.end());
    }
    return caps;
}

// Marks in part (1, the lid) the remnants the trim left that no scan holds apart: a piece of kept surface
// (its triangles joined through corners) meeting a removed triangle, other than the largest kept piece of
// the largest piece before the trim (the surface), unless half of its corners at least lie within
// kOffTheScanVoxels of a scan's piece apart from that scan's largest. Such a remnant (a bubble or speck of
// the blend beside the opening, cut open; a part the lid alone joined to the surface) goes on to the scans'
// surface only across the opening; a part the scans hold apart is theirs.
void DropPiecesCutLoose(const CMesh& surface, std::vector<char>& part,
                        const std::vector<std::unique_ptr<COpenings>>& openings, float voxel)
{
    const auto count = static_cast<std::size_t>(surface.GetVertexCount());
    std::vector<int> before(count), after(count);
    std::iota(before.begin(), before.end(), 0);
    std::iota(after.begin(), after.end(), 0);
    std::vector<char> cut(count, 0); // a corner of a removed triangle
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
        if (surface.IsTriangleSet(t))
        {
            const auto& triangle = surface.GetTriangle(t);
            const bool kept = part[static_cast<std::size_t>(t)] == 0;
            for (int k = 0; k < 3; ++k)
            {
                if (k > 0)
                {
                    Join(before, triangle.GetVertex(0), triangle.GetVertex(k));
                    if (kept)
                        Join(after, triangle.GetVertex(0), triangle.GetVertex(k));
                }
                cut[static_cast<std::size_t>(triangle.GetVertex(k))] |= kept ? 0 : 1;
            }
        }
    // Each kept piece's triangles, corners and whether it meets a removed triangle, by its root.
    struct Piece
    {
        std::vector<int> triangles, corners;
        bool cut = false;
    };
    std::map<int, Piece> pieces;
    std::vector<char> counted(count, 0);
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
        if (surface.IsTriangleSet(t) && part[static_cast<std::size_t>(t)] == 0)
        {
            Piece& piece = pieces[Root(after, surface.GetTriangle(t).GetVertex(0))];
            piece.triangles.push_back(t);
            for (int k = 0; k < 3; ++k)
                if (const int v = surface.GetTriangle(t).GetVertex(k); !counted[static_cast<std::size_t>(v)])
                    counted[static_cast<std::size_t>(v)] = 1, piece.corners.push_back(v),
                    piece.cut = piece.cut || cut[static_cast<std::size_t>(v)];
        }
    // The largest kept piece of the largest piece before the trim (the first of equal ones): the surface.
    std::map<int, std::size_t> sizes; // of the pieces before the trim, by their root
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
        if (surface.IsTriangleSet(t))
            ++sizes[Root(before, surface.GetTriangle(t).GetVertex(0))];
    int body = -1;
    for (const auto& [root, piece] : pieces)
        if (body < 0 || std::pair(sizes[Root(before, root)], piece.triangles.size()) >
                            std::pair(sizes[Root(before, body)], pieces[body].triangles.size()))
            body = root;
    for (const auto& [root, piece] : pieces)
    {
        if (!piece.cut || root == body)
            continue;
        const auto apart = std::count_if(
            piece.corners.begin(), piece.corners.end(),
            [&](int v)
            {
                return std::any_of(openings.begin(), openings.end(),
                                   [&](const auto& o)
                                   { return o->HoldsApart(surface.GetVertex(v), kOffTheScanVoxels, voxel); });
            });
        if (2 * static_cast<std::size_t>(apart) < piece.corners.size())
            for (const int t : piece.triangles)
                part[static_cast<std::size_t>(t)] = 1;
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
    // The opening of each scan each vertex of the lid lies across, null for none.
    const std::size_t scans = openings.size();
    std::vector<const Outline*> across(static_cast<std::size_t>(surface.GetVertexCount()) * scans, nullptr);
    // 1: a vertex of the lid, 2: one of what hangs from it that no scan holds.
    std::vector<char> lid(static_cast<std::size_t>(surface.GetVertexCount()), 0);
    // The lid may bow as far as the blend's band reaches from the caps, and lie anywhere between the scans'
    // cuts, however far apart.
    const float planeVoxels = std::max(kPlaneVoxels, lidVoxels) + CutsApart(openings, voxel);
    if (!each(surface.GetVertexCount(),
              [&](int v)
              {
                  const auto at = static_cast<std::size_t>(v);
                  lid[at] = LiesAcrossTheOpenings(openings, surface.GetVertex(v), voxel, planeVoxels,
                                                  bandVoxels, &across[at * scans]);
              }))
    {
        trimmed.stopped = true;
        return trimmed;
    }
    if (std::find(lid.begin(), lid.end(), 1) == lid.end())
        return trimmed;
    const std::vector<std::vector<int>> around = TrianglesAround(surface);
    FillPinholes(
        surface, around, across, scans,
        [&](int v)
        {
            return std::none_of(openings.begin(), openings.end(),
                                [&](const auto& o)
                                { return o->Within(surface.GetVertex(v), kOnTheScansVoxels, voxel); });
        },
        lid);
    if (unheld)
        GrowLid(surface, around, lid, 2, [&](int v) { return unheld(surface.GetVertex(v)); });
    // Each triangle's part: 0 kept, 1 the lid, 2 what hung from it.
    std::vector<char> part(static_cast<std::size_t>(surface.GetTriangleCount()), 0);
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
        for (int k = 0; k < 3 && surface.IsTriangleSet(t); ++k)
            if (const char c = lid[static_cast<std::size_t>(surface.GetTriangle(t).GetVertex(k))]; c != 0)
            {
                char& p = part[static_cast<std::size_t>(t)];
                p = p == 0 ? c : std::min(p, c);
            }
    const std::vector<std::vector<int>> holes = CloseHolesBesideRims(surface, around, part, voxel);
    DropPiecesCutLoose(surface, part, openings, voxel);
    const std::vector<int> caps =
        CapsOfHeldHoles(surface, around, part, holes, openings, voxel, planeVoxels, bandVoxels);
    std::vector<int> kept, removed;
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
    {
        if (!surface.IsTriangleSet(t))
            continue;
        if (const char p = part[static_cast<std::size_t>(t)]; p == 0)
            kept.push_back(t);
        else
            ++(p == 1 ? trimmed.lid : trimmed.unheld), removed.push_back(t);
    }
    for (std::size_t c = 0; c < caps.size(); c += 3)
    {
        TRI* triangle = surface.AddTriangle();
        for (int k = 0; k < 3; ++k)
            triangle->SetCorner(k, &surface.GetKnot(caps[c + static_cast<std::size_t>(k)]));
        kept.push_back(surface.GetTriangleCount() - 1);
    }
    if (trimmed.lid + trimmed.unheld > 0)
    {
        trimmed.lidPlace = PlaceOfOpening(surface, kept, removed);
        CMesh copy;
        surface.CopyTriangles(kept, copy);
        surface = std::move(copy);
    }
    return trimmed;
}
