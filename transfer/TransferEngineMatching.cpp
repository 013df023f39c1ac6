#include "transfer/TransferEngineData.h"

#include "transfer/PhaseTimer.h"

#include "transfer/BarycentricWeights.h"
#include "transfer/CollectRingNeighbours.h"
#include "transfer/VertexOneRing.h"

#include "platform/RunPerSpecimen.h"

#include "toolbox/ForEachSlice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>

namespace
{

constexpr int kCandidateCount = 100;
constexpr int kFirstCandidates = 8;
constexpr float kShortestDirection = 1e-6f;
constexpr float kLeastTangentCosine = 0.05f;
constexpr float kLeastNormalCosine = 0.9f;
constexpr int kNormalSmoothingIterations = 5;
constexpr int kNormalSmoothingRings = 3;
constexpr int kRotationSweeps = 5;
constexpr int kRotationRings = 5;
constexpr float kMatchAnchorWeight = 5.0f;
// Template vertices per slice of the parallel matching pass.
constexpr int kVerticesPerSlice = 512;
// Template vertices per slice of the passes over the ring tables.
constexpr std::size_t kRecordsPerSlice = 2048;

// Four floats added and multiplied lane by lane (one instruction each where the processor has them).
using Lanes = float __attribute__((vector_size(16)));

Toolbox::CVector<float> Difference(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b)
{
    return Toolbox::CVector<float>(a.x - b.x, a.y - b.y, a.z - b.z);
}

float Dot(const Toolbox::CVector<float>& a, const Toolbox::CVector<float>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

// Whether target candidate c may match a template vertex at p with normal: facing the same way, and not in
// p's tangent plane unless nearInPlane allows it and it lies within a target edge length of p. A vertex
// already on the target's surface has only such neighbours in its plane; refusing them would send it to a
// far vertex and crumple a template that fits.
bool TransferEngineData::Passes(const KdPoint& c, const Toolbox::CPoint<float>& p,
                                const Toolbox::CVector<float>& normal, bool nearInPlane) const
{
    Toolbox::CVector<float> d(c.x - p.x, c.y - p.y, c.z - p.z);
    const float length = std::sqrt(Dot(d, d));
    if (length > kShortestDirection)
        d = d * (1.0f / length);
    if (!(nearInPlane && length <= targetEdgeLength) && std::fabs(Dot(d, normal)) < kLeastTangentCosine)
        return false;
    return Dot(targetMesh.GetVertexNormal(c.index), normal) >= kLeastNormalCosine;
}

bool TransferEngineData::IsTemplateLandmarkVertex(int vertex)
{
    if (m_landmarkVertexFlags.size() != static_cast<std::size_t>(workingMesh.GetVertexCount()))
    {
        m_landmarkVertexFlags.assign(static_cast<std::size_t>(workingMesh.GetVertexCount()), false);
        for (const int v : templateLandmarkVertices)
            if (v >= 0 && v < workingMesh.GetVertexCount())
                m_landmarkVertexFlags[v] = true;
    }
    return vertex >= 0 && vertex < static_cast<int>(m_landmarkVertexFlags.size()) &&
           m_landmarkVertexFlags[vertex];
}

const TransferEngineData::RingTable& TransferEngineData::Rings(int rings)
{
    for (const auto& [size, table] : m_ringTables)
        if (size == rings &&
            table.offsets.size() == static_cast<std::size_t>(workingMesh.GetVertexCount()) + 1)
            return table;
    // Slices of vertices are walked at once, each into its own part; the parts are then copied into one
    // table at once too (a table of a large mesh takes tens of megabytes of fresh memory).
    const std::size_t n = static_cast<std::size_t>(workingMesh.GetVertexCount());
    const std::size_t sliceCount = std::clamp<std::size_t>(n / kRecordsPerSlice, 1, 256);
    struct Part
    {
        std::vector<std::size_t> ends;
        std::vector<int> vertices;
    };
    std::vector<Part> parts(sliceCount);
    const RingNeighbourCollector walker(workingMesh);
    ForEachSlice(sliceCount, 1,
                 [&](std::size_t firstSlice, std::size_t lastSlice)
                 {
                     RingNeighbourCollector collector(walker);
                     std::vector<int> ring;
                     for (std::size_t slice = firstSlice; slice < lastSlice; ++slice)
                     {
                         Part& part = parts[slice];
                         for (std::size_t v = n * slice / sliceCount; v < n * (slice + 1) / sliceCount; ++v)
                         {
                             collector.Collect(rings, static_cast<int>(v), ring);
                             part.vertices.insert(part.vertices.end(), ring.begin(), ring.end());
                             part.ends.push_back(part.vertices.size());
                         }
                     }
                 });
    RingTable table;
    table.offsets.reserve(n + 1);
    table.offsets.push_back(0);
    std::vector<std::size_t> bases;
    for (const Part& part : parts)
    {
        const std::size_t base = table.offsets.back();
        bases.push_back(base);
        for (const std::size_t end : part.ends)
            table.offsets.push_back(base + end);
    }
    table.vertices.reset(new int[table.offsets.back()]);
    ForEachSlice(sliceCount, 1,
                 [&](std::size_t firstSlice, std::size_t lastSlice)
                 {
                     for (std::size_t slice = firstSlice; slice < lastSlice; ++slice)
                         std::copy(parts[slice].vertices.begin(), parts[slice].vertices.end(),
                                   table.vertices.get() + bases[slice]);
                 });
    m_ringTables.emplace_back(rings, std::move(table));
    return m_ringTables.back().second;
}

void TransferEngineData::SmoothTemplateNormals(int iterations, std::vector<Toolbox::CVector<float>>& normals)
{
    const int n = workingMesh.GetVertexCount();
    normals.assign(static_cast<std::size_t>(n), Toolbox::CVector<float>(0, 0, 0));
    for (int i = 0; i < n && i < workingMesh.GetVertexNormalCount(); ++i)
        normals[i] = workingMesh.GetVertexNormal(i);
    const RingTable& rings = Rings(kNormalSmoothingRings);
    std::vector<Toolbox::CVector<float>> next(normals.size());
    for (int k = 0; k < iterations; ++k)
    {
        // Each vertex's new normal reads only the last iteration's: slices of vertices run at once.
        ForEachSlice(
            static_cast<std::size_t>(n), kRecordsPerSlice,
            [&](std::size_t first, std::size_t last)
            {
                for (std::size_t i = first; i < last; ++i)
                {
                    Toolbox::CVector<float> sum = normals[i];
                    for (std::size_t r = rings.offsets[i]; r < rings.offsets[i + 1]; ++r)
                        sum = sum + normals[rings.vertices[r]];
                    next[i] = sum * (1.0f / static_cast<float>(rings.offsets[i + 1] - rings.offsets[i] + 1));
                }
            });
        normals.swap(next);
    }
}

void TransferEngineData::MatchingPass(bool all, const std::vector<int>& vertices, MatchLists& out,
                                      bool nearInPlane)
{
    out = MatchLists();
    if (!targetKdTree || targetMesh.GetVertexCount() == 0)
        return;
    std::vector<Toolbox::CVector<float>> smoothed;
    SmoothTemplateNormals(kNormalSmoothingIterations, smoothed);
    std::vector<int> considered;
    if (all)
    {
        const int count = surfaceWrapper ? surfaceWrapper->GetCount() : workingMesh.GetVertexCount();
        considered.resize(static_cast<std::size_t>(std::min(count, workingMesh.GetVertexCount())));
        std::iota(considered.begin(), considered.end(), 0);
    }
    else
        for (const int v : vertices)
        {
            if (v < 0 || v >= workingMesh.GetVertexCount())
                ++report.wrongIndex;
            else if (!IsTemplateLandmarkVertex(v))
                considered.push_back(v);
        }
    // Each vertex's match depends only on the meshes and the kd-tree: slices of vertices run at once, and
    // the matches are gathered in the vertices' order afterwards.
    struct Match
    {
        int target = -1;
        Toolbox::CPoint<float> point;
        Toolbox::CVector<float> normal;
    };
    std::vector<Match> matches(considered.size());
    std::atomic<int> zeroNormals{0};
    const int count = static_cast<int>(considered.size());
    const int slices = std::max(1, std::min(count / kVerticesPerSlice, 256));
    RunPerSpecimen(
        slices, static_cast<int>(std::thread::hardware_concurrency()),
        [&](int slice)
        {
            std::vector<KdPoint> found;
            std::vector<int> indices;
            const int end = static_cast<int>(static_cast<long long>(count) * (slice + 1) / slices);
            for (int k = static_cast<int>(static_cast<long long>(count) * slice / slices); k < end; ++k)
            {
                const int v = considered[static_cast<std::size_t>(k)];
                Match& match = matches[static_cast<std::size_t>(k)];
                const Toolbox::CPoint<float>& p = workingMesh.GetVertex(v);
                const Toolbox::CVector<float> normal = workingMesh.GetVertexNormal(v);
                if (normal.x == 0 && normal.y == 0 && normal.z == 0)
                {
                    ++zeroNormals;
                    continue;
                }
                match.target = FindPassingCandidate(p, normal, found, indices, nearInPlane);
                if (BeyondRim(p, normal, match.target))
                    match.target = -1;
                if (match.target >= 0)
                    ProjectOntoTarget(match.target, p, smoothed[v], match.point, match.normal);
            }
        },
        [](int) { return true; });
    report.zeroTemplateNormal += zeroNormals;
    for (std::size_t k = 0; k < matches.size(); ++k)
    {
        if (matches[k].target < 0)
            continue;
        out.templateVertices.push_back(considered[k]);
        out.targetVertices.push_back(matches[k].target);
        out.points.push_back(matches[k].point);
        out.normals.push_back(matches[k].normal);
    }
}

// The nearest candidate that passes among the 100 nearest target vertices, -1 when none does. Candidates
// come nearest first (ties by index), so the first that passes is the one; a few are asked for first.
int TransferEngineData::FindPassingCandidate(const Toolbox::CPoint<float>& p,
                                             const Toolbox::CVector<float>& normal,
                                             std::vector<KdPoint>& found, std::vector<int>& indices,
                                             bool nearInPlane) const
{
    int t = -1;
    std::size_t scanned = 0;
    for (const int k : {kFirstCandidates, kCandidateCount})
    {
        targetKdTree->FindNearest(p, k, found, indices);
        for (; scanned < found.size() && t < 0; ++scanned)
            if (Passes(found[scanned], p, normal, nearInPlane))
                t = found[scanned].index;
        if (t >= 0 || static_cast<int>(found.size()) < k)
            break;
    }
    return t;
}

// The closest point to p on target vertex t's one ring, moved onto the line through p along the smoothed
// template normal q; its normal interpolated over the triangle it lies in.
void TransferEngineData::ProjectOntoTarget(int t, const Toolbox::CPoint<float>& p,
                                           const Toolbox::CVector<float>& q, Toolbox::CPoint<float>& point,
                                           Toolbox::CVector<float>& targetNormal) const
{
    VertexOneRing ring(targetMesh, t, p);
    Toolbox::CPoint<float> closest = targetMesh.GetVertex(t);
    int triangle = -1;
    ring.FindClosestPoint(closest, triangle);
    targetNormal = targetMesh.GetVertexNormal(t);
    if (triangle >= 0)
    {
        const TRI& tri = targetMesh.GetTriangle(triangle);
        float w[3];
        BarycentricWeights(closest, targetMesh.GetVertex(tri.GetVertex(0)),
                           targetMesh.GetVertex(tri.GetVertex(1)), targetMesh.GetVertex(tri.GetVertex(2)),
                           w[0], w[1], w[2]);
        targetNormal = Toolbox::CVector<float>(0, 0, 0);
        for (int c = 0; c < 3; ++c)
            targetNormal = targetNormal + targetMesh.GetVertexNormal(tri.GetVertex(c)) * w[c];
    }
    const float along = Dot(Difference(closest, p), q);
    point = Toolbox::CPoint<float>(p.x + along * q.x, p.y + along * q.y, p.z + along * q.z);
}

void TransferEngineData::MatchToTarget()
{
    PhaseTimer timer(timings.matching);
    if (!committedMesh)
        return;
    const int n = workingMesh.GetVertexCount();
    vertexMatches.assign(static_cast<std::size_t>(n), MatchRecord());
    for (int i = 0; i < n; ++i)
        vertexMatches[i].Reset(i, false);
    distinctiveVertices.clear();
    MatchLists lists;
    // The refinement moves a template that already fits: its vertices on the target keep their place.
    MatchingPass(true, {}, lists, true);
    const TransferParameters& w = parameters;
    for (std::size_t k = 0; k < lists.templateVertices.size(); ++k)
    {
        const int v = lists.templateVertices[k];
        vertexMatches[v].Set(v, -1, lists.points[k], lists.normals[k], committedMesh->GetVertexNormal(v),
                             w.matchOrientationWeight, w.matchPositionWeight, 0);
    }
    const std::size_t pairs = std::min(templateLandmarkVertices.size(), targetLandmarkVertices.size());
    for (std::size_t k = 0; k < pairs; ++k)
    {
        const int v = templateLandmarkVertices[k];
        const int t = targetLandmarkVertices[k];
        vertexMatches[v].Set(v, t, targetMesh.GetVertex(t), targetMesh.GetVertexNormal(t),
                             committedMesh->GetVertexNormal(v), w.matchOrientationWeight,
                             w.matchPositionWeight, 0);
    }
}

bool TransferEngineData::SameWeighedInputs(const RingTable& rings, const std::vector<int>& vertices,
                                           const std::vector<char>& matched) const
{
    if (m_weighed.rings != rings.vertices.get() || m_weighed.vertices != vertices ||
        m_weighed.matched != matched ||
        m_weighed.positions.size() != static_cast<std::size_t>(committedMesh->GetVertexCount()))
        return false;
    for (int i = 0; i < committedMesh->GetVertexCount(); ++i)
        if (!(m_weighed.positions[static_cast<std::size_t>(i)] == committedMesh->GetVertex(i)))
            return false;
    return true;
}

// The pass runs in two rounds over slices of the vertices: the first finds each vertex's total and
// number of weighted neighbours, which place its shares; the second works the same weights out again and
// writes the shares. Every value is formed as on one thread, so the results do not depend on the slicing.
void TransferEngineData::WeighRings(const RingTable& rings, const std::vector<int>& vertices,
                                    const std::vector<char>& matched)
{
    // The rotation smoothing runs twice per pass, often on the same matches and committed positions.
    if (SameWeighedInputs(rings, vertices, matched))
        return;
    m_weighed.rings = nullptr; // until the weights below are complete
    const auto weight = [&](const Toolbox::CPoint<float>& v, std::size_t r)
    {
        const int u = rings.vertices[r];
        const float d2 = u < static_cast<int>(matched.size()) && matched[static_cast<std::size_t>(u)]
                             ? Difference(committedMesh->GetVertex(u), v).SquaredLength()
                             : 0.0f;
        // Coincident neighbours (d2 = 0) would weigh infinitely; they are left out.
        return d2 > 0 ? 1.0f / d2 : 0.0f;
    };
    std::vector<float> totals(vertices.size(), 0.0f);
    std::vector<std::size_t> counts(vertices.size() + 1, 0);
    ForEachSlice(vertices.size(), kRecordsPerSlice,
                 [&](std::size_t firstVertex, std::size_t lastVertex)
                 {
                     for (std::size_t i = firstVertex; i < lastVertex; ++i)
                     {
                         const int vertex = vertices[i];
                         const Toolbox::CPoint<float>& v = committedMesh->GetVertex(vertex);
                         float total = 0;
                         std::size_t count = 0;
                         for (std::size_t r = rings.offsets[vertex]; r < rings.offsets[vertex + 1]; ++r)
                         {
                             const float w = weight(v, r);
                             total += w;
                             count += w != 0 ? 1 : 0;
                         }
                         totals[i] = total;
                         counts[i + 1] = total > 0 ? count : 0;
                     }
                 });
    std::partial_sum(counts.begin(), counts.end(), counts.begin());
    // Every share is written below: a kept array of the same size is not cleared first.
    RotationWeights& result = m_rotationWeights;
    result.starts.assign(rings.offsets.size(), 0);
    result.ends.assign(rings.offsets.size(), 0);
    result.shares.resize(counts.back());
    ForEachSlice(vertices.size(), kRecordsPerSlice,
                 [&](std::size_t firstVertex, std::size_t lastVertex)
                 {
                     for (std::size_t i = firstVertex; i < lastVertex; ++i)
                     {
                         const int vertex = vertices[i];
                         const Toolbox::CPoint<float>& v = committedMesh->GetVertex(vertex);
                         result.starts[static_cast<std::size_t>(vertex)] = counts[i];
                         result.ends[static_cast<std::size_t>(vertex)] = counts[i + 1];
                         std::size_t place = counts[i];
                         for (std::size_t r = rings.offsets[vertex];
                              r < rings.offsets[vertex + 1] && place < counts[i + 1]; ++r)
                         {
                             const float w = weight(v, r);
                             if (w != 0)
                                 result.shares[place++] = {rings.vertices[r], w / totals[i]};
                         }
                     }
                 });
    m_weighed.vertices = vertices;
    m_weighed.matched = matched;
    m_weighed.positions.resize(static_cast<std::size_t>(committedMesh->GetVertexCount()));
    for (int i = 0; i < committedMesh->GetVertexCount(); ++i)
        m_weighed.positions[static_cast<std::size_t>(i)] = committedMesh->GetVertex(i);
    m_weighed.rings = rings.vertices.get();
}

void TransferEngineData::SmoothRotationSweeps(bool movePoints)
{
    if (!committedMesh || static_cast<int>(vertexMatches.size()) > committedMesh->GetVertexCount() ||
        committedMesh->GetVertexCount() != workingMesh.GetVertexCount())
        return;
    PhaseTimer timer(timings.matching);
    const RingTable& rings = Rings(kRotationRings);
    // The neighbour weights 1 / d^2 and their sums depend only on the committed positions and the match
    // flags, which the sweeps leave alone: they are worked out once for all sweeps. Each vertex keeps only
    // its neighbours of non-zero weight, in ring order, with the weight already divided by the vertex's
    // total (the same quotient the sweep would form), so a sweep neither visits unmatched neighbours nor
    // divides.
    std::vector<char> matched(vertexMatches.size());
    std::vector<char> weighed(rings.offsets.size(), 0);
    std::vector<int> vertices; // the vertices to weigh, each once
    for (std::size_t k = 0; k < vertexMatches.size(); ++k)
        matched[k] = vertexMatches[k].matched ? 1 : 0;
    for (const MatchRecord& record : vertexMatches)
    {
        const int vertex = record.templateVertex;
        if (record.matched && !IsTemplateLandmarkVertex(vertex) && !weighed[static_cast<std::size_t>(vertex)])
        {
            weighed[static_cast<std::size_t>(vertex)] = 1;
            vertices.push_back(vertex);
        }
    }
    WeighRings(rings, vertices, matched);
    const RotationWeights& weights = m_rotationWeights;
    // What the sweeps read of each neighbour, its current offset from its committed place (x, y, z, 0) and
    // orientation (w, x, y, z), is mirrored in one small array that follows every update: the records are
    // large and the rings wide. Both are added lane by lane, each lane as the scalar sums would.
    struct Current
    {
        Lanes offset;
        Lanes orientation;
    };
    std::vector<Current> current(vertexMatches.size());
    const auto mirror = [&](std::size_t k)
    {
        const MatchRecord& record = vertexMatches[k];
        if (!record.matched || k >= static_cast<std::size_t>(committedMesh->GetVertexCount()))
            return;
        const Toolbox::CVector<float> d =
            Difference(record.CurrentPosition(), committedMesh->GetVertex(static_cast<int>(k)));
        const Quaternion& o = record.useSecondCandidate ? record.secondOrientation : record.firstOrientation;
        current[k].offset = Lanes{d.x, d.y, d.z, 0};
        current[k].orientation = Lanes{o.w, o.x, o.y, o.z};
    };
    for (std::size_t k = 0; k < vertexMatches.size(); ++k)
        mirror(k);
    for (int sweep = 0; sweep < kRotationSweeps; ++sweep)
        for (std::size_t index = 0; index < vertexMatches.size(); ++index)
        {
            MatchRecord& record = vertexMatches[index];
            if (!record.matched)
            {
                record.useSecondCandidate = false;
                continue;
            }
            const int vertex = record.templateVertex;
            if (IsTemplateLandmarkVertex(vertex))
                continue;
            const Toolbox::CPoint<float>& v = committedMesh->GetVertex(vertex);
            Toolbox::CVector<float> s = Difference(record.CurrentPosition(), v);
            Quaternion q = record.useSecondCandidate ? record.secondOrientation : record.firstOrientation;
            const RotationWeights::Share* first =
                weights.shares.data() + weights.starts[static_cast<std::size_t>(vertex)];
            const RotationWeights::Share* last =
                weights.shares.data() + weights.ends[static_cast<std::size_t>(vertex)];
            Lanes sum{s.x, s.y, s.z, 0}, turn{q.w, q.x, q.y, q.z};
            for (const RotationWeights::Share* neighbour = first; neighbour != last; ++neighbour)
            {
                const Current& other = current[static_cast<std::size_t>(neighbour->vertex)];
                sum = sum + other.offset * neighbour->share;
                // The orientation average scales by w / W through the normalising Scale and Divide, which
                // leaves each unit rotation as it is: every matched neighbour adds its rotation.
                turn = turn + other.orientation;
            }
            s = Toolbox::CVector<float>(sum[0], sum[1], sum[2]);
            q.w = turn[0];
            q.x = turn[1];
            q.y = turn[2];
            q.z = turn[3];
            const Toolbox::CPoint<float> current = record.CurrentPosition();
            record.secondPosition =
                movePoints ? Toolbox::CPoint<float>(v.x + 0.5f * s.x, v.y + 0.5f * s.y, v.z + 0.5f * s.z)
                           : current;
            record.secondOrientation = q.Normalised();
            record.useSecondCandidate = true;
            mirror(index);
        }
}

void TransferEngineData::SmoothRotations()
{
    SmoothRotationSweeps(true);
}

void TransferEngineData::SmoothRotationsOnly()
{
    SmoothRotationSweeps(false);
}

void TransferEngineData::SetAnchorsFromMatches()
{
    if (!surfaceWrapper)
        return;
    std::vector<int> vertices;
    Points points;
    for (std::size_t k = 0; k < vertexMatches.size(); ++k)
        if (vertexMatches[k].matched)
        {
            vertices.push_back(static_cast<int>(k));
            points.push_back(vertexMatches[k].firstPosition);
        }
    surfaceWrapper->SetAnchors(vertices, points);
}

bool TransferEngineData::SmoothPass()
{
    PhaseTimer timer(timings.solves);
    if (!surfaceWrapper)
        return false;
    const auto matched = std::count_if(vertexMatches.begin(), vertexMatches.end(),
                                       [](const MatchRecord& r) { return r.matched; });
    const std::vector<float> anchorWeights(static_cast<std::size_t>(matched), kMatchAnchorWeight);
    const bool solved = surfaceWrapper->Smooth(anchorWeights);
    surfaceWrapper->CopyToMesh(workingMesh);
    CommitPositions();
    return solved;
}
