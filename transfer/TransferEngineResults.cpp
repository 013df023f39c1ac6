/*
 * Reads results out of the engine: meshes, landmarks projected onto the target with a rating of
 * each match, and counts for messages. A landmark is held as an anchor, a triangle with weights or
 * else a nearest vertex, and is placed by evaluating it on the deformed mesh, the placed one or,
 * for bijective meshes, the target itself. ProjectLandmarksOntoTarget then seeks target surface
 * facing the same way, RateLandmarkMatch measures the match, and BeyondRim tells whether the
 * target has surface there. These searches rely on targetKdTree and targetRim, which
 * RefreshTargetSearch builds together.
 */
#include "transfer/TransferEngineData.h"

#include "transfer/PhaseTimer.h"

#include "transfer/VertexOneRing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// A point whose offset to the surface around its nearest target vertex, when that vertex lies on a rim,
// runs more than this many template edge lengths across the point's normal lies beyond the rim: over
// surface the target lacks. A point straight below or above the rim faces the target's edge.
constexpr float kBeyondRim = 0.5f;

float Dot(const Toolbox::CVector<float>& a, const Toolbox::CVector<float>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Position and (unnormalised) normal of weights on triangle of mesh. False for a triangle outside the
// mesh or with a corner outside it.
bool Evaluate(const CMesh& mesh, int triangle, const float weights[3], Toolbox::CPoint<float>& position,
              Toolbox::CVector<float>& normal)
{
    if (triangle < 0 || triangle >= mesh.GetTriangleCount())
        return false;
    const TRI& tri = mesh.GetTriangle(triangle);
    // All corners are checked before the outputs are written, so on false position and normal keep
    // the caller's values. ProjectLandmarksOntoTarget and GetPlacedLandmarkPositions ignore the
    // result and count on this to fall back on the anchor's stored position.
    for (int c = 0; c < 3; ++c)
        if (tri.GetVertex(c) < 0 || tri.GetVertex(c) >= mesh.GetVertexCount() ||
            tri.GetVertex(c) >= mesh.GetVertexNormalCount())
            return false;
    position = Toolbox::CPoint<float>(0, 0, 0);
    normal = Toolbox::CVector<float>(0, 0, 0);
    for (int c = 0; c < 3; ++c)
    {
        const Toolbox::CPoint<float>& p = mesh.GetVertex(tri.GetVertex(c));
        position = Toolbox::CPoint<float>(position.x + weights[c] * p.x, position.y + weights[c] * p.y,
                                          position.z + weights[c] * p.z);
        // The weights are used as given: 0.2, 0.3 and 0.5 give a fifth of the first corner's
        // normal plus 0.3 of the second's and half of the third's. The sum is generally shorter
        // than a unit vector.
        normal = normal + mesh.GetVertexNormal(tri.GetVertex(c)) * weights[c];
    }
    return true;
}

} // namespace

// Joins the counts above zero with "; " and gives an empty text when there are none. Two skipped
// indices and one smoothed match read "2 negative vertex indices skipped; 1 matches still smoothed
// when classified or sifted".
std::string TransferEngineData::Report::Describe() const
{
    std::string text;
    const std::pair<int, const char*> counts[] = {
        {wrongIndex, "negative vertex indices skipped"},
        {zeroTemplateNormal, "template vertices without a normal left unmatched"},
        {secondCandidateInUse, "matches still smoothed when classified or sifted"},
        {correlationOutOfRange, "spin-image correlations outside [-1.1, 1.1]"}};
    for (const auto& [count, what] : counts)
        if (count > 0)
            text += (text.empty() ? "" : "; ") + std::to_string(count) + " " + what;
    return text;
}

// Also rebuilds the member templateLandmarks from the current vertex positions, which is why it is
// not const. Without a wrapper both outputs stay as the caller passed them.
void TransferEngineData::GetTemplateMeshAndLandmarks(CMesh& mesh, Points& landmarks)
{
    if (!surfaceWrapper)
        return;
    mesh = workingMesh;
    templateLandmarks.Clear();
    landmarks.clear();
    for (const int v : templateLandmarkVertices)
    {
        templateLandmarks.AddPoint(workingMesh.GetVertex(v), false, 0);
        landmarks.push_back(workingMesh.GetVertex(v));
    }
}

void TransferEngineData::GetWrappedTemplateMeshAndLandmarks(CMesh& mesh, Points& landmarks)
{
    if (!surfaceWrapper)
        return;
    GetTemplateMeshAndLandmarks(mesh, landmarks);
    // Rewrites the mesh alone; the landmarks remain those read from workingMesh.
    surfaceWrapper->CopyToMesh(mesh);
}

void TransferEngineData::GetTargetMeshAndLandmarks(CMesh& mesh, Points& landmarks) const
{
    mesh = targetMesh;
    landmarks.clear();
    for (int i = 0; i < targetLandmarks.GetCount(); ++i)
        landmarks.push_back(*targetLandmarks.GetPoint(i));
}

void TransferEngineData::GetLandmarkPositions(Points& positions) const
{
    positions.clear();
    for (int i = 0; i < targetLandmarks.GetCount(); ++i)
        positions.push_back(*targetLandmarks.GetPoint(i));
}

// Gives one position and one normal per anchor, in the order of transferAnchors, and a match for
// each when matches is not null. A target without vertices leaves all lists empty, so the caller
// must not assume their length.
void TransferEngineData::ProjectLandmarksOntoTarget(Points& positions,
                                                    std::vector<Toolbox::CVector<float>>& normals,
                                                    std::vector<LandmarkMatch>* matches)
{
    PhaseTimer timer(timings.projection);
    positions.clear();
    normals.clear();
    if (matches != nullptr)
        matches->clear();
    const CMesh& deformed = committedMesh ? *committedMesh : workingMesh;
    if (targetMesh.GetVertexCount() == 0)
        return;
    if (!targetKdTree)
        RefreshTargetSearch();
    const int n = targetMesh.GetVertexCount();
    std::vector<KdPoint> found;
    std::vector<int> indices;
    for (const LandmarkAnchor& anchor : transferAnchors)
    {
        // The stored position with a zero normal is the last resort. A zero normal gives a product
        // of 0 with each finite target normal, which passes the test below, so the nearest vertex
        // is then taken.
        Toolbox::CPoint<float> p = anchor.position;
        Toolbox::CVector<float> normal(0, 0, 0);
        if (anchor.triangle >= 0)
            Evaluate(deformed, anchor.triangle, anchor.weights, p, normal);
        else if (anchor.nearestVertex >= 0 && anchor.nearestVertex < deformed.GetVertexCount())
        {
            p = deformed.GetVertex(anchor.nearestVertex);
            normal = deformed.GetVertexNormal(anchor.nearestVertex);
        }
        // One widening query for the nearest vertex facing the same way; the nearest vertex when none does.
        int chosen = -1;
        // The query grows fourfold until a facing vertex turns up or the whole target has been
        // searched: 16, 64, 256, 1000 for 1000 vertices. Most of the cost is avoided when a near
        // vertex already faces the right way.
        for (int k = std::min(16, n);; k = std::min(4 * k, n))
        {
            targetKdTree->FindNearest(p, k, found, indices);
            for (const KdPoint& c : found)
                if (Dot(targetMesh.GetVertexNormal(c.index), normal) >= 0)
                {
                    chosen = c.index;
                    break;
                }
            if (chosen >= 0 || k >= n)
                break;
        }
        // Noted before the fallback replaces chosen, as the rating has to know that no facing
        // vertex was found.
        const bool facing = chosen >= 0;
        if (chosen < 0)
            chosen = found.empty() ? 0 : found.front().index;
        VertexOneRing ring(targetMesh, chosen, p);
        Toolbox::CPoint<float> closest = targetMesh.GetVertex(chosen);
        int triangle = -1;
        ring.FindClosestPoint(closest, triangle);
        // No triangle was found around the vertex, so the vertex itself is the projection.
        if (triangle < 0)
            closest = targetMesh.GetVertex(chosen);
        positions.push_back(closest);
        normals.push_back(targetMesh.GetVertexNormal(chosen));
        if (matches != nullptr)
        {
            matches->push_back(RateLandmarkMatch(anchor, p, chosen, closest, facing));
            // Over a wide opening the nearest vertex may lie across it; the nearest facing one then ends in
            // the rim.
            matches->back().overMissingSurface =
                OverMissingSurface(p, normal) || BeyondRim(p, normal, chosen);
        }
    }
}

// Measures how far the target's nearest surface at this vertex lies sideways of p, with the part
// along the normal taken out. A vertex off the rim is answered with false at once.
bool TransferEngineData::BeyondRim(const Toolbox::CPoint<float>& p, const Toolbox::CVector<float>& normal,
                                   int targetVertex) const
{
    if (!OnTargetRim(targetVertex))
        return false;
    Toolbox::CPoint<float> closest = targetMesh.GetVertex(targetVertex);
    int triangle = -1;
    VertexOneRing(targetMesh, targetVertex, p).FindClosestPoint(closest, triangle);
    Toolbox::CVector<float> offset = closest - p;
    const float length = std::sqrt(Dot(normal, normal));
    // Dividing by the squared length lets the normal have any length. Normal (0, 0, 2) and offset
    // (3, 0, 4) give 8 / 4 = 2, which removes (0, 0, 4) and leaves a sideways distance of 3; with
    // an edge length of 5 the limit is 2.5, so p is beyond the rim. With a zero normal the whole
    // offset counts.
    if (length > 0)
        offset = offset - normal * (Dot(offset, normal) / (length * length));
    return offset.Length() > kBeyondRim * templateEdgeLength;
}

// Answers false while there is no search tree or no target vertex, so RefreshTargetSearch has to
// come first.
bool TransferEngineData::OverMissingSurface(const Toolbox::CPoint<float>& p,
                                            const Toolbox::CVector<float>& normal) const
{
    return targetKdTree && targetMesh.GetVertexCount() > 0 &&
           BeyondRim(p, normal, targetKdTree->FindNearestIndex(p));
}

int TransferEngineData::CountUncoveredVertices()
{
    if (!targetKdTree)
        RefreshTargetSearch();
    // Without a rim vertex BeyondRim is false everywhere, which spares a search for each template
    // vertex.
    if (std::find(targetRim.begin(), targetRim.end(), 1) == targetRim.end())
        return 0;
    const CMesh& deformed = committedMesh ? *committedMesh : workingMesh;
    int count = 0;
    for (int v = 0; v < deformed.GetVertexCount(); ++v)
        count += OverMissingSurface(deformed.GetVertex(v), deformed.GetVertexNormal(v)) ? 1 : 0;
    return count;
}

// The spin images are those of the descriptor-guided set-up (the larger edge length as bin size), made
// again for the few vertices asked for: the set-up's sets are freed before the passes.
TransferEngineData::LandmarkMatch
TransferEngineData::RateLandmarkMatch(const LandmarkAnchor& anchor, const Toolbox::CPoint<float>& fitted,
                                      int targetVertex, const Toolbox::CPoint<float>& projected, bool facing)
{
    LandmarkMatch match;
    match.facing = facing;
    // The gap is in template edge lengths, so it does not depend on the mesh's scale: a distance
    // of 6 with an edge length of 2 gives 3. Without an edge length it is 0.
    match.gap = templateEdgeLength > 0 ? (projected - fitted).Length() / templateEdgeLength : 0;
    // NaN marks a match that could not be rated by its spin images; a caller has to test for it
    // before comparing, as comparisons with NaN are false.
    match.correlation = std::numeric_limits<float>::quiet_NaN();
    const float binSize = std::max(templateEdgeLength, targetEdgeLength);
    if (!(binSize > 0) || anchor.nearestVertex < 0 ||
        anchor.nearestVertex >= alignedTemplateMesh.GetVertexCount() ||
        alignedTemplateMesh.GetVertexNormalCount() != alignedTemplateMesh.GetVertexCount())
        return match;
    // Both sets are made at the first rating and reused by later ones, so they hold the meshes and
    // the bin size of that moment.
    if (!m_landmarkImages.first)
    {
        m_landmarkImages.first = std::make_unique<SpinImageSet>(alignedTemplateMesh, kSpinImageWidth, binSize,
                                                                kSpinImageSupportAngle, 1.0f);
        m_landmarkImages.second = std::make_unique<SpinImageSet>(targetMesh, kSpinImageWidth, binSize,
                                                                 kSpinImageSupportAngle, 1.0f);
    }
    match.correlation = m_landmarkImages.second->Correlate(
        targetVertex, m_landmarkImages.first->GetImage(anchor.nearestVertex));
    return match;
}

// Places the anchors on placedTemplateMesh with the same fallbacks as ProjectLandmarksOntoTarget,
// but without searching the target.
void TransferEngineData::GetPlacedLandmarkPositions(Points& positions) const
{
    positions.clear();
    for (const LandmarkAnchor& anchor : transferAnchors)
    {
        Toolbox::CPoint<float> p = anchor.position;
        Toolbox::CVector<float> normal;
        if (anchor.triangle >= 0)
            Evaluate(placedTemplateMesh, anchor.triangle, anchor.weights, p, normal);
        else if (anchor.nearestVertex >= 0 && anchor.nearestVertex < placedTemplateMesh.GetVertexCount())
            p = placedTemplateMesh.GetVertex(anchor.nearestVertex);
        positions.push_back(p);
    }
}

// Evaluates each template anchor on the target with the same triangle number and weights, so both
// meshes must number their triangles and corners alike. It is all or nothing: one anchor without a
// valid target triangle empties both lists and gives false. The normals are not normalised.
bool TransferEngineData::TransferLandmarksBijective(Points& positions,
                                                    std::vector<Toolbox::CVector<float>>& normals) const
{
    positions.clear();
    normals.clear();
    for (const LandmarkAnchor& anchor : transferAnchors)
    {
        Toolbox::CPoint<float> p;
        Toolbox::CVector<float> normal;
        if (!Evaluate(targetMesh, anchor.triangle, anchor.weights, p, normal))
        {
            positions.clear();
            normals.clear();
            return false;
        }
        positions.push_back(p);
        normals.push_back(normal);
    }
    return true;
}
