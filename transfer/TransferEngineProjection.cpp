/*
 * Pairs template vertices with target vertices, hands the pairs to the surface wrapper for fitting
 * and reads the solved surface back into workingMesh. The pairs live in vertexMatches:
 * ProjectionMatching or MatchBySpinImages fills it, ClassifyAnchors and SiftMatches pass it to
 * free functions, and Correspond turns it into the wrapper's lists. Both fitting methods first
 * copy committedMesh over workingMesh, so the outcome of a deform step is overwritten unless
 * committedMesh holds it too. MatchBySpinImages reads distinctiveVertices, which a
 * ProjectionMatching from scratch empties, so it has to run before that.
 */
#include "transfer/TransferEngineData.h"

#include "transfer/PhaseTimer.h"

#include "transfer/ClassifyMatches.h"

#include <algorithm>
#include <future>
#include <map>

namespace
{

constexpr int kSpinImageCandidates = 20;
// For unit normals 0.75 admits target vertices turned less than about 41 degrees from the
// template's normal.
constexpr float kSpinImageLeastCosine = 0.75f;
constexpr float kSpinImageDistanceFactor = 3.0f;

float Dot(const Toolbox::CVector<float>& a, const Toolbox::CVector<float>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

// Matches the listed vertices through MatchingPass and then sets the landmark pairs. With rematch
// just the records of kind 0 are matched again and the pass is not counted; without it all records
// are listed except those of negative kind, such as the -1 given to landmarks. Without
// committedMesh nothing changes, passCounter included.
void TransferEngineData::ProjectionMatching(bool rematch)
{
    PhaseTimer timer(timings.matching);
    const int n = workingMesh.GetVertexCount();
    if (!committedMesh)
        return;
    const bool fromScratch = !rematch && passCounter == 0;
    // The vertices index vertexMatches directly below, so a changed vertex count forces new
    // records even in a later pass or a rematch.
    if (fromScratch || static_cast<int>(vertexMatches.size()) != n)
    {
        vertexMatches.assign(static_cast<std::size_t>(n), MatchRecord());
        for (int i = 0; i < n; ++i)
            vertexMatches[i].Reset(i, false);
        distinctiveVertices.clear();
    }
    std::vector<int> listed;
    for (MatchRecord& record : vertexMatches)
    {
        record.useSecondCandidate = false;
        if (rematch ? record.kind == 0 : record.kind >= 0)
            listed.push_back(record.templateVertex);
    }
    MatchLists lists;
    MatchingPass(fromScratch, listed, lists);
    const TransferParameters& w = parameters;
    // A listed vertex that the pass leaves out of lists keeps the record it had.
    for (std::size_t k = 0; k < lists.templateVertices.size(); ++k)
    {
        const int v = lists.templateVertices[k];
        vertexMatches[v].Set(v, lists.targetVertices[k], lists.points[k], lists.normals[k],
                             committedMesh->GetVertexNormal(v), w.matchOrientationWeight,
                             w.matchPositionWeight, 0);
    }
    // Landmarks come last, so that their pair and the kind -1 replace what the pass found for the
    // same vertex. The shorter list sets the number of pairs: 12 template and 10 target landmarks
    // give 10.
    const std::size_t pairs = std::min(templateLandmarkVertices.size(), targetLandmarkVertices.size());
    for (std::size_t k = 0; k < pairs; ++k)
    {
        const int v = templateLandmarkVertices[k];
        const int t = targetLandmarkVertices[k];
        vertexMatches[v].Set(v, t, targetMesh.GetVertex(t), targetMesh.GetVertexNormal(t),
                             committedMesh->GetVertexNormal(v), w.landmarkOrientationWeight,
                             w.landmarkPositionWeight, -1);
    }
    if (!rematch)
        ++passCounter;
}

// The leading :: is needed to reach the free function, as the bare name would find this member.
// The returned count is added, so the report sums over calls.
void TransferEngineData::ClassifyAnchors()
{
    if (committedMesh)
        report.secondCandidateInUse +=
            ::ClassifyAnchors(vertexMatches, *committedMesh, anchorSmoothingWeight, templateEdgeLength);
}

void TransferEngineData::SiftMatches(float factor)
{
    report.secondCandidateInUse += ::SiftMatches(vertexMatches, workingMesh, factor, templateEdgeLength);
}

// Collects up to count target vertices near point that face along normal, in the order the tree
// gives them. True means that count were found; on false the lists may still hold a shorter set,
// which MatchBySpinImages uses.
bool TransferEngineData::FindSpinImageCandidates(int count, const Toolbox::CPoint<float>& point,
                                                 const Toolbox::CVector<float>& normal,
                                                 std::vector<int>& indices, Points& points, float leastCosine,
                                                 float distanceFactor)
{
    indices.clear();
    points.clear();
    if (!targetKdTree)
        return false;
    std::vector<KdPoint> found;
    std::vector<int> foundIndices;
    const float limit = distanceFactor * templateEdgeLength;
    // At most three rounds, each asking for count more: 20, 40 and 60 for a count of 20. A wider
    // query returns the earlier vertices again, so the scan starts at examined; this needs the
    // tree to keep its order from one query to the next.
    for (int examined = 0; examined < 3 * count; examined += count)
    {
        targetKdTree->FindNearest(point, count + examined, found, foundIndices);
        for (std::size_t j = static_cast<std::size_t>(examined); j < found.size(); ++j)
        {
            const KdPoint& c = found[j];
            // Written as a negated comparison so that a NaN product is dropped as well.
            if (!(Dot(targetMesh.GetVertexNormal(c.index), normal) > leastCosine))
                continue;
            // The nearest facing vertex on a rim aside of the normal: the point lies over surface the
            // target lacks. Such a rim vertex farther away is no candidate either.
            if (BeyondRim(point, normal, c.index))
            {
                if (indices.empty())
                    return false;
                continue;
            }
            const Toolbox::CPoint<float> p(c.x, c.y, c.z);
            if ((p - point).SquaredLength() > limit)
                return false;
            indices.push_back(c.index);
            points.push_back(p);
            if (static_cast<int>(indices.size()) == count)
                return true;
        }
        if (static_cast<int>(found.size()) < count + examined)
            return false; // the whole target has been examined
    }
    return false;
}

// Starts all records afresh, then matches just the distinctive vertices and the landmarks. Each
// distinctive vertex picks its best-scoring candidate; where several pick the same target vertex,
// the highest correlation keeps it and the others are not offered a second choice. The pairs in
// chosen are therefore one to one.
void TransferEngineData::MatchBySpinImages()
{
    PhaseTimer timer(timings.spinImageMatching);
    if (!surfaceWrapper || !templateSpinImages || !targetSpinImages || !committedMesh)
        return;
    const int n = surfaceWrapper->GetCount();
    vertexMatches.assign(static_cast<std::size_t>(n), MatchRecord());
    for (int i = 0; i < n; ++i)
        vertexMatches[i].Reset(i, false);
    // workingMesh is brought level with the wrapper's surface because its normals go into the
    // records below.
    surfaceWrapper->CopyToMesh(workingMesh);
    workingMesh.ComputeVertexNormals();

    struct Best
    {
        int vertex;
        float correlation;
    };
    std::map<int, Best> chosen; // target vertex -> best template vertex
    std::vector<int> indices;
    Points points;
    for (const unsigned vertex : distinctiveVertices)
    {
        const int v = static_cast<int>(vertex);
        Toolbox::CPoint<float> p;
        Toolbox::CVector<float> normal;
        if (!surfaceWrapper->GetVertexPosition(p, v) || !surfaceWrapper->GetVertexNormal(normal, v))
            continue;
        const std::vector<float> image = templateSpinImages->GetImage(v);
        FindSpinImageCandidates(kSpinImageCandidates, p, normal, indices, points, kSpinImageLeastCosine,
                                kSpinImageDistanceFactor);
        if (indices.empty())
            continue;
        std::vector<float> distances(indices.size()), correlations(indices.size());
        for (std::size_t c = 0; c < indices.size(); ++c)
        {
            distances[c] = (points[c] - p).SquaredLength();
            correlations[c] = targetSpinImages->Correlate(indices[c], image);
        }
        const auto [dMin, dMax] = std::minmax_element(distances.begin(), distances.end());
        const auto [rMin, rMax] = std::minmax_element(correlations.begin(), correlations.end());
        std::size_t best = 0;
        float bestScore = 0;
        for (std::size_t c = 0; c < indices.size(); ++c)
        {
            // A score over an empty range is undefined; it is taken as 0 so the first candidate wins.
            const float dRange = *dMax - *dMin, rRange = *rMax - *rMin;
            const float distScore = dRange > 0 ? 1 - (distances[c] - *dMin) / dRange : 0;
            const float corrScore = rRange > 0 ? (correlations[c] - *rMin) / rRange : 0;
            // Both scores run from 0 to 1 over this vertex's candidates. Squared distances 1, 3, 5
            // score 1, 0.5, 0 and correlations 0.2, 0.8, 0.5 score 0, 1, 0.5; with
            // descriptorWeight 0.5 the totals are 0.5, 0.75, 0.25 and the second wins. A weight of
            // 1 ranks by distance alone, 0 by correlation alone.
            const float score = (1 - descriptorWeight) * corrScore + descriptorWeight * distScore;
            if (c == 0 || score > bestScore)
            {
                best = c;
                bestScore = score;
            }
        }
        const int t = indices[best];
        const float r = correlations[best];
        const auto entry = chosen.find(t);
        if (entry == chosen.end())
            chosen.emplace(t, Best{v, r});
        else if (r > entry->second.correlation)
            entry->second = Best{v, r};
    }
    const TransferParameters& w = parameters;
    for (const auto& [t, best] : chosen)
        if (!IsTemplateLandmarkVertex(best.vertex))
            vertexMatches[best.vertex].Set(
                best.vertex, t, targetMesh.GetVertex(t), targetMesh.GetVertexNormal(t),
                workingMesh.GetVertexNormal(best.vertex), w.matchOrientationWeight, w.matchPositionWeight, 0);
    const std::size_t pairs = std::min(templateLandmarkVertices.size(), targetLandmarkVertices.size());
    for (std::size_t k = 0; k < pairs; ++k)
    {
        const int v = templateLandmarkVertices[k];
        const int t = targetLandmarkVertices[k];
        // vertexMatches has one record per wrapper vertex here, so a landmark vertex past that
        // count is skipped.
        if (v < n)
            vertexMatches[v].Set(v, t, targetMesh.GetVertex(t), targetMesh.GetVertexNormal(t),
                                 workingMesh.GetVertexNormal(v), w.landmarkOrientationWeight,
                                 w.landmarkPositionWeight, -1);
    }
}

// Puts workingMesh and the wrapper back on the committed positions. committedMesh must have at
// least as many vertices as workingMesh, since the loop runs over the latter's count.
void TransferEngineData::PushCommittedPositions()
{
    if (!committedMesh || !surfaceWrapper)
        return;
    for (int i = 0; i < workingMesh.GetVertexCount(); ++i)
        workingMesh.GetVertex(i) = committedMesh->GetVertex(i);
    workingMesh.ComputeVertexNormals();
    surfaceWrapper->SetPointsAndSync(workingMesh);
}

// The lists are emptied even without a wrapper, so that no pairs of an earlier pass remain.
void TransferEngineData::Correspond()
{
    correspondenceStarts.clear();
    correspondenceEnds.clear();
    smoothingPointsA.clear();
    smoothingPointsB.clear();
    if (surfaceWrapper)
        surfaceWrapper->BuildCorrespondences(vertexMatches, correspondenceStarts, correspondenceEnds,
                                             smoothingPointsA, smoothingPointsB);
}

bool TransferEngineData::CorrespondAndFit()
{
    PhaseTimer timer(timings.factorisation);
    PushCommittedPositions();
    Correspond();
    return surfaceWrapper && surfaceWrapper->RunTexturedFit();
}

// Runs the fit beside SmoothRotationsOnly, on another thread or, if the library defers it, inside
// get(). Data that both use must not be written by either in the meantime. The result is the
// fit's; it is false without a wrapper.
bool TransferEngineData::SmoothRotationsOnlyAndFit()
{
    std::future<bool> fit;
    {
        PhaseTimer timer(timings.factorisation);
        PushCommittedPositions();
        Correspond();
        if (surfaceWrapper)
            fit = std::async(std::launch::async | std::launch::deferred,
                             [this] { return surfaceWrapper->RunTexturedFit(); });
    }
    SmoothRotationsOnly();
    PhaseTimer timer(timings.factorisation);
    // valid() guards the case without a wrapper, where no task was started and get() would be
    // undefined. The wait must precede the second Correspond, which calls into the wrapper the fit
    // is working on and rebuilds the lists after the smoothing.
    const bool fitted = fit.valid() && fit.get();
    Correspond();
    return fitted;
}

// Solves in the wrapper and reads the surface back, with fresh normals for the new positions;
// committedMesh is not written here.
void TransferEngineData::DeformToTargetsStep()
{
    PhaseTimer timer(timings.solves);
    if (!surfaceWrapper)
        return;
    surfaceWrapper->DeformToTargets();
    surfaceWrapper->CopyToMesh(workingMesh);
    workingMesh.ComputeVertexNormals();
}

void TransferEngineData::DeformByOrientationsStep()
{
    PhaseTimer timer(timings.solves);
    if (!surfaceWrapper)
        return;
    surfaceWrapper->DeformByOrientations();
    surfaceWrapper->CopyToMesh(workingMesh);
    workingMesh.ComputeVertexNormals();
}
