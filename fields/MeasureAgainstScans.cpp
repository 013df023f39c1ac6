#include "fields/MeasureAgainstScans.h"

#include "fields/LooseTriangles.h"
#include "fields/RunInParts.h"
#include "fields/VertexForest.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CProgressPoll.h"
#include "toolbox/LiesInsideSurface.h"
#include "toolbox/OpenRimEdges.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numeric>

namespace
{

// The cells a scan's triangles are bucketed in, and those of a surface for the far query, in voxels.
constexpr float kNearCellVoxels = 1.5f;
constexpr float kFarCellVoxels = 6;
// The farthest another scan is looked for around a lacking part's vertex, in voxels.
constexpr float kSharedVoxels = 10;

// The set triangles of mesh as plain arrays.
CScanArrays ArraysOf(const CMesh& mesh)
{
    CScanArrays arrays;
    arrays.vertices.resize(3 * static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            arrays.vertices[3 * static_cast<std::size_t>(v) + k] = mesh.GetVertex(v)[k];
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        if (mesh.IsTriangleSet(t))
            for (int k = 0; k < 3; ++k)
                arrays.triangles.push_back(mesh.GetTriangle(t).GetVertex(k));
    return arrays;
}

Toolbox::CPoint<float> VertexOf(const CScanArrays& arrays, int v)
{
    const auto at = 3 * static_cast<std::size_t>(v);
    return {arrays.vertices[at], arrays.vertices[at + 1], arrays.vertices[at + 2]};
}

// Asks goOn (when given) once every kAskEvery calls: a vertex's queries take microseconds, a question less.
class CAskNow
{
public:
    explicit CAskNow(const MeasureGoOn& goOn) : m_goOn(goOn) {}
    // False once goOn answered stop.
    bool GoOn()
    {
        if (m_stopped || !m_goOn || ++m_calls % kAskEvery != 0)
            return !m_stopped;
        m_stopped = !m_goOn();
        return !m_stopped;
    }
    // Asks goOn now (when given): false once it answered stop.
    bool Now()
    {
        if (!m_stopped && m_goOn)
            m_stopped = !m_goOn();
        return !m_stopped;
    }

private:
    static constexpr int kAskEvery = 256;
    const MeasureGoOn& m_goOn;
    int m_calls = 0;
    bool m_stopped = false;
};

// The surface a scan is measured against: its triangles bucketed near and far, and lines cast through it.
class CSurfaceQueries
{
public:
    CSurfaceQueries(const CMesh& surface, float voxel)
        : m_arrays(ArraysOf(surface)), m_voxel(voxel),
          m_near(m_arrays.vertices, m_arrays.triangles, kNearCellVoxels * voxel)
    {
        m_near.AddAll();
    }

    // The distance from p to the surface when within kOnTheScansVoxels, else infinity.
    float Near(const Toolbox::CPoint<float>& p) const
    {
        return m_near.Distance(p, kOnTheScansVoxels * m_voxel);
    }

    // The distance from p to the surface, at most kLackingReach voxels. The far cells are made by the
    // first question, once; any number of threads may ask.
    float Far(const Toolbox::CPoint<float>& p)
    {
        std::call_once(m_farMade,
                       [this]
                       {
                           m_far = std::make_unique<CTriangleCells>(m_arrays.vertices, m_arrays.triangles,
                                                                    kFarCellVoxels * m_voxel);
                           m_far->AddAll();
                       });
        return std::min(m_far->Distance(p, kLackingReach * m_voxel), kLackingReach * m_voxel);
    }

    // Whether p lies in the region the surface encloses, by most lines (an open surface sways a few).
    bool Encloses(const Toolbox::CPoint<float>& p) const { return m_inside(p); }

private:
    CScanArrays m_arrays;
    float m_voxel;
    CTriangleCells m_near;
    std::once_flag m_farMade;
    std::unique_ptr<CTriangleCells> m_far;
    CMostlyInside m_inside{m_arrays.vertices, m_arrays.triangles};
};

// Whether every other averaged scan than i holds surface within reach of p.
bool OthersHold(CScanDistances& scans, int i, const Toolbox::CPoint<float>& p, float reach)
{
    for (int j = 0; j < scans.Count(); ++j)
        if (j != i && scans.ScanAt(j) && !std::isfinite(scans.To(j, p, reach)))
            return false;
    return true;
}

// How far each vertex of every averaged scan lies from surface where it is lacking (see FindLackingParts), 0
// for the others (and none for a mesh that adds nothing): the vertices of all scans measured in one ForEach,
// so that its share done runs once across them. Empty when goOn answered stop.
std::vector<std::vector<float>> LackingVertices(CScanDistances& scans, CSurfaceQueries& surface,
                                                const MeasureGoOn& goOn)
{
    std::vector<std::vector<float>> far(static_cast<std::size_t>(scans.Count()));
    std::vector<std::vector<char>> used(far.size());
    std::vector<int> first{0}; // the index of each scan's first vertex among all of theirs
    for (int i = 0; i < scans.Count(); ++i)
    {
        const CScanArrays* scan = scans.ScanAt(i);
        const auto count = scan ? scan->vertices.size() / 3 : 0;
        far[static_cast<std::size_t>(i)].assign(count, 0);
        used[static_cast<std::size_t>(i)].assign(count, 0);
        if (scan)
            for (const int v : scan->triangles)
                used[static_cast<std::size_t>(i)][static_cast<std::size_t>(v)] = 1;
        first.push_back(first.back() + static_cast<int>(count));
    }
    if (!scans.ForEach(first.back(), goOn,
                       [&](int k)
                       {
                           const auto i = static_cast<int>(std::upper_bound(first.begin(), first.end(), k) -
                                                           first.begin()) -
                                          1;
                           const auto v = static_cast<std::size_t>(k - first[static_cast<std::size_t>(i)]);
                           const Toolbox::CPoint<float> p = VertexOf(*scans.ScanAt(i), static_cast<int>(v));
                           if (!used[static_cast<std::size_t>(i)][v] || std::isfinite(surface.Near(p)))
                               return;
                           const float d = surface.Far(p);
                           if (!surface.Encloses(p) &&
                               OthersHold(scans, i, p, std::min(d / 2, kSharedVoxels * scans.Voxel())))
                               far[static_cast<std::size_t>(i)][v] = d;
                       }))
        return {};
    return far;
}

// Which vertices of triangles lie on an open rim: an end of an edge that one triangle uses.
std::vector<char> OpenRimVertices(const std::vector<int>& triangles, std::size_t vertexCount)
{
    std::vector<char> rim(vertexCount, 0);
    for (const auto& [a, b] : OpenRimEdges(triangles))
        rim[static_cast<std::size_t>(a)] = rim[static_cast<std::size_t>(b)] = 1;
    return rim;
}

// The lacking parts of averaged scan i (see FindLackingParts), its vertices' far as LackingVertices gives
// them, appended to parts.
void LackingPartsOf(CScanDistances& scans, int i, const std::vector<float>& far,
                    std::vector<CLackingPart>& parts)
{
    const CScanArrays& scan = *scans.ScanAt(i);
    const auto vertexCount = scan.vertices.size() / 3;
    std::vector<int> parent(vertexCount);
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t t = 0; t < scan.triangles.size() / 3; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const int a = scan.triangles[3 * t + k], b = scan.triangles[3 * t + (k + 1) % 3];
            if (far[static_cast<std::size_t>(a)] > 0 && far[static_cast<std::size_t>(b)] > 0)
                Join(parent, a, b);
        }
    std::map<int, CLackingPart> found; // by the part's first vertex
    for (std::size_t t = 0; t < scan.triangles.size() / 3; ++t)
    {
        int corner = -1;
        for (int k = 0; k < 3 && corner < 0; ++k)
            if (far[static_cast<std::size_t>(scan.triangles[3 * t + k])] > 0)
                corner = scan.triangles[3 * t + k];
        if (corner >= 0)
            ++found[Root(parent, corner)].triangles;
    }
    const std::vector<char> rim =
        found.empty() ? std::vector<char>() : OpenRimVertices(scan.triangles, vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v)
    {
        if (!(far[v] > 0))
            continue;
        CLackingPart& part = found[Root(parent, static_cast<int>(v))];
        part.atRim = part.atRim || rim[v];
        const float voxels = far[v] / scans.Voxel();
        if (voxels > part.voxels)
            part.mesh = i, part.voxels = voxels, part.where = VertexOf(scan, static_cast<int>(v));
    }
    for (const auto& [first, part] : found)
        parts.push_back(part);
}

// Which averaged scans hold a closed part at its place (into part's heldBy, every), all of them or some
// (whose part the blend of the weights drew away). False when none does.
bool HeldAtThePart(CStepScans& steps, const CPartInside& inside, CLackingPart& part)
{
    part.heldBy = steps.Holders(inside);
    int averaged = 0;
    for (int j = 0; j < steps.Count(); ++j)
        averaged += steps.ScanAt(j) ? 1 : 0;
    part.every = static_cast<int>(part.heldBy.size()) == averaged;
    return !part.heldBy.empty();
}

// The closed parts of averaged scan i besides its largest that surface lacks (see FindLackingParts),
// appended to parts.
void LackingClosedPartsOf(CStepScans& steps, CScanDistances& scans, int i, CSurfaceQueries& surface,
                          std::vector<CLackingPart>& parts, CAskNow& ask)
{
    const CMesh& mesh = *steps.MeshAt(i);
    std::vector<std::vector<int>> components;
    mesh.FindConnectedComponents(components);
    if (components.size() < 2)
        return;
    const auto largest = std::max_element(components.begin(), components.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    for (auto c = components.begin(); c != components.end() && ask.GoOn(); ++c)
    {
        std::vector<int> corners;
        for (const int t : *c)
            for (int k = 0; k < 3; ++k)
                corners.push_back(mesh.GetTriangle(t).GetVertex(k));
        if (c == largest || WithoutLooseTriangles(corners).size() != corners.size())
            continue; // open parts are measured by their vertices
        const CPartInside inside = PointInsidePart(mesh, *c);
        if (surface.Encloses(inside.point) == inside.solid)
            continue;
        CLackingPart part;
        if (!HeldAtThePart(steps, inside, part))
            continue;
        part.mesh = i, part.triangles = static_cast<int>(c->size()), part.where = inside.point;
        part.closed = true, part.solid = inside.solid;
        part.thickness =
            inside.area > 0 ? static_cast<float>(3 * inside.volume / inside.area) / scans.Voxel() : 0;
        parts.push_back(part);
    }
}

} // namespace

CScanDistances::CScanDistances(CStepScans& scans, float voxel, int threads)
    : m_scans(scans), m_voxel(voxel), m_threads(threads)
{
}

CScanDistances::~CScanDistances() = default;

bool CScanDistances::Any()
{
    for (int i = 0; i < Count(); ++i)
        if (ScanAt(i))
            return true;
    return false;
}

namespace
{

// The object of scan i in slots (count slots), made by make() when first asked.
template <typename T, typename Make>
T& MadeOnce(std::vector<std::unique_ptr<T>>& slots, int count, int i, Make make)
{
    if (slots.size() < static_cast<std::size_t>(count))
        slots.resize(static_cast<std::size_t>(count));
    auto& slot = slots[static_cast<std::size_t>(i)];
    if (!slot)
        slot = make();
    return *slot;
}

// What RunInParts asks on the calling thread: goOn, told first how many of count parts have finished.
class CAskingPoll
{
public:
    CAskingPoll(const MeasureGoOn& goOn, int count, double& share)
        : m_goOn(goOn), m_count(count), m_share(share)
    {
        m_manager.SetProgressCallback(&CAskingPoll::Ask, this);
        m_share = 0;
    }
    // The poll for RunInParts; null when there is nothing to ask.
    CProgressPoll* Poll() { return m_goOn ? &m_poll : nullptr; }
    // One more part has finished (on any thread).
    void Finished() { ++m_finished; }

private:
    static bool Ask(int, int, void* data)
    {
        auto* self = static_cast<CAskingPoll*>(data);
        self->m_share = self->m_count > 0 ? static_cast<double>(self->m_finished) / self->m_count : 1;
        return self->m_goOn();
    }

    const MeasureGoOn& m_goOn;
    int m_count;
    double& m_share;
    std::atomic<int> m_finished{0};
    CProgressManager m_manager;
    CProgressPoll m_poll{&m_manager};
};

// The calls of ForEach in one part, and how often a part asks whether to go on.
constexpr int kMeasureChunk = 256;
constexpr int kAskInChunk = 32;

} // namespace

bool CScanDistances::Prepare(const MeasureGoOn& goOn)
{
    if (m_prepared)
        return true;
    // The scans are read on this thread: the blob is read one item at a time.
    std::vector<const CScanArrays*> scans(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
    {
        if (goOn && !goOn())
            return false;
        scans[static_cast<std::size_t>(i)] = ScanAt(i);
    }
    m_cells.resize(scans.size());
    m_inside.resize(scans.size());
    CAskingPoll asking(goOn, Count(), m_share);
    const bool done = RunInParts(Count(), m_threads, asking.Poll(),
                                 [&](int i, const CPartsGoOn&)
                                 {
                                     const CScanArrays* scan = scans[static_cast<std::size_t>(i)];
                                     if (scan && !m_cells[static_cast<std::size_t>(i)])
                                     {
                                         auto cells = std::make_unique<CTriangleCells>(
                                             scan->vertices, scan->triangles, kNearCellVoxels * m_voxel);
                                         cells->AddAll();
                                         m_cells[static_cast<std::size_t>(i)] = std::move(cells);
                                     }
                                     asking.Finished();
                                 });
    if (!done)
        return false;
    for (int i = 0; i < Count(); ++i)
        if (const CScanArrays* scan = scans[static_cast<std::size_t>(i)];
            scan && !m_inside[static_cast<std::size_t>(i)])
            m_inside[static_cast<std::size_t>(i)] =
                std::make_unique<CMostlyInside>(scan->vertices, scan->triangles);
    m_prepared = true;
    return !goOn || goOn();
}

bool CScanDistances::ForEach(int count, const MeasureGoOn& goOn, const std::function<void(int i)>& measure,
                             int chunk)
{
    const int size = chunk > 0 ? chunk : kMeasureChunk;
    const int parts = (count + size - 1) / size;
    CAskingPoll asking(goOn, parts, m_share);
    return RunInParts(parts, m_threads, asking.Poll(),
                      [&](int part, const CPartsGoOn& partGoOn)
                      {
                          const int end = std::min(count, (part + 1) * size);
                          for (int i = part * size; i < end; ++i)
                          {
                              if ((i - part * size) % kAskInChunk == kAskInChunk - 1 && !partGoOn())
                                  return;
                              measure(i);
                          }
                          asking.Finished();
                      });
}

float CScanDistances::To(int i, const Toolbox::CPoint<float>& p, float reach)
{
    const CScanArrays* scan = ScanAt(i);
    if (!scan)
        return INFINITY;
    return MadeOnce(m_cells, Count(), i,
                    [&]
                    {
                        auto cells = std::make_unique<CTriangleCells>(scan->vertices, scan->triangles,
                                                                      kNearCellVoxels * m_voxel);
                        cells->AddAll();
                        return cells;
                    })
        .Distance(p, reach);
}

bool CScanDistances::Inside(int i, const Toolbox::CPoint<float>& p)
{
    const CScanArrays* scan = ScanAt(i);
    return scan &&
           MadeOnce(m_inside, Count(), i,
                    [&] { return std::make_unique<CMostlyInside>(scan->vertices, scan->triangles); })(p);
}

float CScanDistances::Nearest(const Toolbox::CPoint<float>& p, float reach)
{
    float nearest = INFINITY;
    for (int i = 0; i < Count(); ++i)
        nearest = std::min(nearest, To(i, p, std::min(reach, nearest)));
    return nearest;
}

bool CScanDistances::AnyWithin(const Toolbox::CPoint<float>& p, float reach)
{
    for (int i = 0; i < Count(); ++i)
        if (std::isfinite(To(i, p, reach)))
            return true;
    return false;
}

bool ScansHoldPiece(CScanDistances& scans, const CMesh& surface, const std::vector<int>& piece)
{
    std::vector<int> corners;
    for (const int t : piece)
        for (int k = 0; k < 3; ++k)
            corners.push_back(surface.GetTriangle(t).GetVertex(k));
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    const float reach = kOnTheScansVoxels * scans.Voxel();
    const auto near = std::count_if(corners.begin(), corners.end(),
                                    [&](int v) { return scans.AnyWithin(surface.GetVertex(v), reach); });
    return 2 * static_cast<std::size_t>(near) >= corners.size();
}

bool ScansHoldPieceApart(CScanDistances& scans, const CMesh& surface, const std::vector<int>& piece)
{
    if (!ScansHoldPiece(scans, surface, piece))
        return false;
    std::vector<int> corners;
    for (const int t : piece)
        for (int k = 0; k < 3; ++k)
            corners.push_back(surface.GetTriangle(t).GetVertex(k));
    if (WithoutLooseTriangles(corners).size() != corners.size())
        return true; // an open fragment of surface: its nearness to the scans tells
    const CPartInside part = PointInsidePart(surface, piece);
    float wall = INFINITY;
    for (const int v : corners)
        wall = std::min(wall, (surface.GetVertex(v) - part.point).Length());
    return std::isfinite(scans.Nearest(part.point, wall)) || scans.Steps().Hold(part);
}

CBubbles DropPiecesNoScanHolds(CMesh& surface, CScanDistances& scans, const MeasureGoOn& goOn)
{
    CBubbles bubbles;
    std::vector<std::vector<int>> pieces;
    surface.FindConnectedComponents(pieces);
    if (pieces.size() < 2 || !scans.Any())
        return bubbles;
    const auto largest = std::max_element(pieces.begin(), pieces.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    if (!scans.Prepare(goOn))
        return {};
    const auto largestAt = largest - pieces.begin();
    std::vector<char> held(pieces.size(), 0);
    if (!scans.ForEach(static_cast<int>(pieces.size()), goOn,
                       [&](int k)
                       {
                           held[static_cast<std::size_t>(k)] =
                               k == largestAt ||
                               ScansHoldPiece(scans, surface, pieces[static_cast<std::size_t>(k)]);
                       }))
        return {};
    std::vector<int> kept;
    for (std::size_t k = 0; k < pieces.size(); ++k)
        if (held[k])
            kept.insert(kept.end(), pieces[k].begin(), pieces[k].end());
        else
        {
            ++bubbles.pieces, bubbles.triangles += static_cast<int>(pieces[k].size());
            bubbles.places.push_back(PlaceOfPiece(surface, pieces[k]));
        }
    if (bubbles.pieces > 0)
    {
        std::sort(kept.begin(), kept.end());
        CMesh trimmed;
        surface.CopyTriangles(kept, trimmed);
        surface = std::move(trimmed);
    }
    return bubbles;
}

std::vector<CLackingPart> FindLackingParts(CScanDistances& scans, const CMesh& surface,
                                           const MeasureGoOn& goOn)
{
    std::vector<CLackingPart> parts;
    if (surface.GetTriangleCount() == 0 || !(scans.Voxel() > 0))
        return parts;
    if (!scans.Prepare(goOn))
        return parts;
    CSurfaceQueries queries(surface, scans.Voxel());
    CAskNow ask(goOn);
    if (!ask.Now())
        return parts;
    const std::vector<std::vector<float>> far = LackingVertices(scans, queries, goOn);
    if (far.empty())
        return parts;
    for (int i = 0; i < scans.Count() && ask.GoOn(); ++i)
        if (scans.ScanAt(i))
        {
            LackingPartsOf(scans, i, far[static_cast<std::size_t>(i)], parts);
            LackingClosedPartsOf(scans.Steps(), scans, i, queries, parts, ask);
        }
    return parts;
}

bool NoScanHolds(CScanDistances& scans, const Toolbox::CPoint<float>& p, float voxels)
{
    if (scans.AnyWithin(p, voxels * scans.Voxel()))
        return false;
    int inside = 0, averaged = 0;
    for (int i = 0; i < scans.Count(); ++i)
        if (scans.ScanAt(i))
            ++averaged, inside += scans.Inside(i, p) ? 1 : 0;
    return averaged > 0 && (inside == 0 || inside == averaged);
}

std::vector<CLackingPart> FindSurfaceNoScanHolds(CScanDistances& scans, const CMesh& surface,
                                                 const MeasureGoOn& goOn)
{
    std::vector<CLackingPart> parts;
    if (!scans.Any() || !(scans.Voxel() > 0))
        return parts;
    const auto count = static_cast<std::size_t>(surface.GetVertexCount());
    std::vector<char> used(count, 0);
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
        if (surface.IsTriangleSet(t))
            for (int k = 0; k < 3; ++k)
                used[static_cast<std::size_t>(surface.GetTriangle(t).GetVertex(k))] = 1;
    std::vector<float> far(count, 0); // how far an unheld vertex lies from every scan; 0 for the others
    if (!scans.Prepare(goOn) ||
        !scans.ForEach(static_cast<int>(count), goOn,
                       [&](int v)
                       {
                           const Toolbox::CPoint<float>& p = surface.GetVertex(v);
                           if (used[static_cast<std::size_t>(v)] && NoScanHolds(scans, p, kUnheldVoxels))
                               far[static_cast<std::size_t>(v)] =
                                   std::min(scans.Nearest(p, kUnheldReach * scans.Voxel()),
                                            kUnheldReach * scans.Voxel());
                       }))
        return parts;
    std::vector<int> parent(count);
    std::iota(parent.begin(), parent.end(), 0);
    std::map<int, CLackingPart> found;
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
    {
        if (!surface.IsTriangleSet(t))
            continue;
        int first = -1;
        for (int k = 0; k < 3; ++k)
            if (const int v = surface.GetTriangle(t).GetVertex(k); far[static_cast<std::size_t>(v)] > 0)
                first < 0 ? void(first = v) : Join(parent, first, v);
    }
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
        if (surface.IsTriangleSet(t))
            for (int k = 0; k < 3; ++k)
                if (const int v = surface.GetTriangle(t).GetVertex(k); far[static_cast<std::size_t>(v)] > 0)
                {
                    ++found[Root(parent, v)].triangles;
                    break;
                }
    for (std::size_t v = 0; v < count; ++v)
        if (far[v] > 0)
        {
            CLackingPart& part = found[Root(parent, static_cast<int>(v))];
            if (const float voxels = far[v] / scans.Voxel(); voxels > part.voxels)
                part.mesh = -1, part.voxels = voxels, part.where = surface.GetVertex(static_cast<int>(v));
        }
    for (const auto& [root, part] : found)
        parts.push_back(part);
    return parts;
}
