#include "transfer/LandmarkTransfer.h"

#include "transfer/FindLandmarkByName.h"
#include "transfer/LandmarkWords.h"
#include "transfer/JudgeTransferFit.h"
#include "transfer/TransferEngineData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

using Points = TransferEngineData::Points;

// p taken from the normalised frame back into the target's: centroid + sqrt(spread) (p - centroid).
Toolbox::CPoint<float> MapBack(const TransferEngineData& data, const Toolbox::CPoint<float>& p)
{
    const float s = std::sqrt(data.targetSpread);
    const Toolbox::CPoint<float>& c = data.targetCentroid;
    return Toolbox::CPoint<float>(c.x + s * (p.x - c.x), c.y + s * (p.y - c.y), c.z + s * (p.z - c.z));
}

TransferLandmark Relabelled(const TransferLandmark& from, const Toolbox::CPoint<float>& position,
                            const Toolbox::CVector<float>& normal)
{
    TransferLandmark landmark = from;
    landmark.position = position;
    landmark.normal = normal;
    return landmark;
}

TransferOutcome Outcome(TransferOutcome::Status status, const std::string& why)
{
    TransferOutcome outcome;
    outcome.status = status;
    outcome.why = why;
    return outcome;
}

// After the engine: Failed or Cancelled when it did not finish, else nothing.
bool EngineStopped(const CDeformationEngine& engine, TransferOutcome& outcome)
{
    if (engine.Succeeded())
        return false;
    outcome = engine.WasCancelled() ? Outcome(TransferOutcome::Status::Cancelled, "cancelled")
                                    : Outcome(TransferOutcome::Status::Failed, engine.GetError());
    return true;
}

// The last translation pass drops matches farther than this many template edge lengths from the fitted
// template (its sifting factor grows from 1 by 0.05 a pass over 16 passes).
constexpr float kLargestMatchGap = 1.75f;

std::string Figure(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A landmark's surroundings that lie farther than this share of their radius from the target's surface,
// once moved as the fit moved them as a whole, are not the target's surroundings there.
constexpr float kPoorNeighbourhood = 0.35f;

std::string Percent(float share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", 100 * share);
    return text;
}

// The figures of a projected landmark that fall short of what a right match shows, joined by ", "; ""
// when none does: surroundings that do not lie on the target's surface, more than kLargestMatchGap edge
// lengths between the fitted template and the target, or a target that faces away. (The spin-image
// correlation is not among them: images of two tessellations of one shape correlate poorly wherever the
// landmark lies, so it named landmarks of right transfers.)
std::string DescribePoorMatch(const TransferEngineData::LandmarkMatch& match)
{
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (match.neighbourhoodGap > kPoorNeighbourhood)
        add("the template's surface around it lies " + Percent(match.neighbourhoodGap) +
            " of its radius off the target's, more than " + Percent(kPoorNeighbourhood));
    if (match.gap > kLargestMatchGap)
        add(Figure(match.gap) + " template edge lengths off the target, more than " +
            Figure(kLargestMatchGap));
    if (!match.facing)
        add("no target point nearby faces the same way");
    if (match.overMissingSurface)
        add("it lies over surface the target lacks, beyond an open rim");
    return text;
}

void AddNote(std::string& notes, const std::string& note)
{
    if (!note.empty())
        notes += (notes.empty() ? "" : "; ") + note;
}

// "\"a\", \"b\"" for the names of the given landmarks.
std::string QuotedNames(const std::vector<TransferLandmark>& landmarks, const std::vector<int>& indices)
{
    std::string text;
    for (const int i : indices)
        text += (text.empty() ? "\"" : ", \"") + landmarks[i].name + "\"";
    return text;
}

// The given template landmarks in words, by the primitives they belong to (LandmarkListWords).
std::string PrimitiveNames(const std::vector<TransferLandmark>& landmarks, const std::vector<int>& indices)
{
    std::vector<std::string> names;
    for (const int i : indices)
        names.push_back(landmarks[i].name);
    return LandmarkListWords(names);
}

// Landmarks described one by one in the summary; more are named in one note, with the figures of the
// farthest only (a failed fit would otherwise fill a box taller than the screen with every landmark's).
constexpr std::size_t kPoorMatchesOneByOne = 5;

// The note on the poorly matched landmarks (poor: indices into unmatched and matches); "" for none.
std::string DescribePoorMatches(const std::vector<TransferLandmark>& landmarks,
                                const std::vector<int>& unmatched,
                                const std::vector<TransferEngineData::LandmarkMatch>& matches,
                                const std::vector<std::size_t>& poor)
{
    const auto describe = [&](std::size_t u)
    {
        return LandmarkWords(landmarks[unmatched[u]].name) + " matched poorly (" +
               DescribePoorMatch(matches[u]) + ")";
    };
    std::string text;
    if (poor.size() <= kPoorMatchesOneByOne)
    {
        for (const std::size_t u : poor)
            text += (text.empty() ? "" : "; ") + describe(u);
        return text;
    }
    std::vector<int> names;
    std::size_t farthest = poor.front();
    for (const std::size_t u : poor)
    {
        names.push_back(unmatched[u]);
        if (matches[u].gap > matches[farthest].gap)
            farthest = u;
    }
    return std::to_string(poor.size()) + " landmark points matched poorly, of " +
           PrimitiveNames(landmarks, names) + " (the farthest, " +
           LandmarkWords(landmarks[unmatched[farthest]].name) + ": " + DescribePoorMatch(matches[farthest]) +
           ")";
}

// The transfer fits poorly as a whole where the template's surface around more than kUnlikeShare of the
// transferred landmarks (those not over missing surface) lies off the target's where they landed (a wrong
// pose, or a template dragged over the target); where both the template's surface as laid on the target
// (by its pose or its control landmarks) lies on average farther than kPoorSurfaceGap of the target's size
// from the target's and the transferred landmarks lie on average farther than kPoorStray of it from where
// the laid template puts them; where, with no control points to steer the passes, the laid template lies
// farther than kPoorShapeGap from the target (another shape: unsteered, the passes do not follow a
// difference that large, and a target stretched 1.3 times along one axis, 5% off, takes its landmarks 3%
// of its height off, where control points take them there); or where the target lacks more than
// kPoorMissingShare of the template's surface and no control points held the fit (the pull of the missing
// part shifts the landmarks on the surface it has). Where it fits poorly, landmarks farther than kFarStray
// of the target's size from where the laid template puts them are named.
constexpr float kUnlikeShare = 0.25f;
constexpr float kPoorSurfaceGap = 0.1f;
constexpr float kPoorShapeGap = 0.03f;
constexpr float kPoorMissingShare = 0.05f;
constexpr float kPoorStray = 0.15f;
constexpr float kFarStray = 0.3f;

std::string Length(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// Per landmark, whether it lies over surface the target lacks.
std::vector<bool> OverMissingSurface(const std::vector<TransferEngineData::LandmarkMatch>& matches)
{
    std::vector<bool> over;
    for (const TransferEngineData::LandmarkMatch& match : matches)
        over.push_back(match.overMissingSurface);
    return over;
}

// The note on how the transfer fits (see JudgeTransferFit); "" when it fits. unit: the target's length of
// one unit of the fit's figures. transferred[i]: the landmark of fit.strays[i]; poorlyMatched[i]: it is
// already named with its figures. steered: control points steered the passes. unheldMissing: the share of
// the template's points over no target surface where no control points held the fit (0 where they did).
// Sets poorFit when the transfer fits poorly as a whole.
std::string DescribeFit(const CTransferFit& fit, float unit, const std::vector<TransferLandmark>& transferred,
                        const std::vector<TransferEngineData::LandmarkMatch>& matches,
                        const std::vector<bool>& poorlyMatched, bool steered, float unheldMissing,
                        bool& poorFit)
{
    if (!(fit.size > 0))
        return "";
    const auto figure = [&](float value)
    { return Length(value * unit) + " (" + Percent(value / fit.size) + " of the target's size)"; };
    std::size_t counted = 0, unlike = 0;
    for (const TransferEngineData::LandmarkMatch& match : matches)
        if (!match.overMissingSurface)
            ++counted, unlike += match.neighbourhoodGap > kPoorNeighbourhood ? 1 : 0;
    const bool unlikeSurface =
        counted > 0 && static_cast<float>(unlike) > kUnlikeShare * static_cast<float>(counted);
    const bool strayed = !fit.strays.empty() && fit.meanStray > kPoorStray * fit.size;
    const bool offSurface = fit.placedGap > (steered ? kPoorSurfaceGap : kPoorShapeGap) * fit.size;
    const bool unheld = unheldMissing > kPoorMissingShare;
    poorFit = unlikeSurface || (offSurface && (strayed || !steered)) || unheld;
    if (!poorFit)
        return "";
    std::string text;
    const auto add = [&text](const std::string& part)
    { text += (text.empty() ? "poor fit: " : "; ") + part; };
    if (strayed)
        add("the transferred landmarks lie " + figure(fit.meanStray) +
            " on average from where the template's shape puts them as laid on the target before the fit");
    if (unlikeSurface)
        add("the template's surface around " + std::to_string(unlike) + " of the " + std::to_string(counted) +
            " transferred landmarks lies off the target's where they landed");
    if (offSurface)
        add("the template's surface as laid on the target lies " + figure(fit.placedGap) +
            " on average from the target's (a wrong pose, or another shape)");
    if (unheld)
        add("the target lacks " + Percent(unheldMissing) +
            " of the template's surface and no control points held the fit, so the pull of the missing part "
            "shifts the landmarks on the surface it has");
    std::vector<std::size_t> far;
    for (std::size_t i = 0; i < fit.strays.size() && i < transferred.size(); ++i)
        if (!poorlyMatched[i] && fit.strays[i] > kFarStray * fit.size)
            far.push_back(i);
    if (far.empty())
        return text;
    std::sort(far.begin(), far.end(),
              [&](std::size_t a, std::size_t b) { return fit.strays[a] > fit.strays[b]; });
    std::string named;
    if (far.size() <= kPoorMatchesOneByOne)
    {
        for (std::size_t k = 0; k < far.size(); ++k)
            named += (k == 0 ? "" : ", ") + LandmarkWords(transferred[far[k]].name) + " lies " +
                     figure(fit.strays[far[k]]);
        add(named + " from where the template's shape puts " + (far.size() == 1 ? "it" : "them"));
        return text;
    }
    std::vector<std::string> names;
    for (const std::size_t i : far)
        names.push_back(transferred[i].name);
    add(std::to_string(far.size()) +
        " landmark points lie far from where the template's shape puts them, of " + LandmarkListWords(names) +
        " (the farthest, " + LandmarkWords(transferred[far.front()].name) + ", " +
        figure(fit.strays[far.front()]) + ")");
    return text;
}

// The note on a pose the shape does not decide ("" where it does): the other pose's turn and fit.
std::string DescribeUndecidedPose(const TransferEngineData& data, float unit)
{
    if (!data.poseSearched || data.templatePose.decided)
        return "";
    const CTemplatePose& pose = data.templatePose;
    char axis[96];
    std::snprintf(axis, sizeof axis, "(%.2f, %.2f, %.2f)", pose.otherAxis.x, pose.otherAxis.y,
                  pose.otherAxis.z);
    return "the target's shape does not decide the template's pose: turned " +
           std::to_string(static_cast<int>(std::lround(pose.otherTurn))) + " degrees about " + axis +
           " it fits the target about as well (its surface " + Length(pose.otherGap * unit) +
           " on average from the target's, against " + Length(pose.gap * unit) +
           "), so its landmarks may land turned: three or more control landmarks on the target, paired with "
           "the template's in Edit > Correspondences, fix the pose";
}

// Why a target is refused as a mirror image of the template ("" where it is not): no turn lays the
// template on it, and landmarks placed by any turn would land on the other side.
std::string DescribeMirroredTarget(const TransferEngineData& data, float unit)
{
    if (!data.poseSearched || !data.templatePose.mirrored)
        return "";
    return "the target looks mirrored: the template's mirror image fits its surface far better (" +
           Length(data.templatePose.mirroredGap * unit) + " on average from it, against " +
           Length(data.templatePose.gap * unit) +
           " for the template turned as it fits best), and no turn lays the template on a mirror image, so "
           "its landmarks would land on the wrong side. Mirror it back, or leave it out, and transfer again";
}

// Template points over no target surface, up to this share of them, are open slivers or pinholes that a
// remeshing leaves, not a part the target lacks: too few to pull the fit (a landmark over one is still
// named by its own match).
constexpr float kNegligibleUncovered = 0.005f;

} // namespace

std::string DescribeUnusedTargetLandmarks(const std::vector<TransferLandmark>& targetLandmarks,
                                          const std::vector<std::pair<int, int>>& matched)
{
    std::vector<bool> used(targetLandmarks.size(), false);
    for (const auto& pair : matched)
        used[pair.second] = true;
    std::vector<int> unpaired, missing;
    for (std::size_t j = 0; j < targetLandmarks.size(); ++j)
        if (!used[j])
            (targetLandmarks[j].missing ? missing : unpaired).push_back(static_cast<int>(j));
    std::string text;
    if (!unpaired.empty())
        AddNote(text, "the target's landmarks " + QuotedNames(targetLandmarks, unpaired) +
                          " took no part (not paired with the template: pair them in Edit > Correspondences "
                          "to use them as control points)");
    if (!missing.empty())
        AddNote(text, "the target's landmarks " + QuotedNames(targetLandmarks, missing) +
                          " took no part (marked missing: the template's landmarks are transferred in their place)");
    return text;
}

std::string CheckBijectivePair(const CMesh& templateMesh, const CMesh& targetMesh)
{
    if (targetMesh.GetVertexCount() != templateMesh.GetVertexCount() ||
        targetMesh.GetTriangleCount() != templateMesh.GetTriangleCount())
        return "its point and triangle counts differ from the template's";
    return "";
}

std::string CheckTransferMesh(const CMesh& mesh)
{
    if (mesh.GetVertexCount() == 0)
        return "the mesh has no points";
    if (mesh.GetTriangleCount() == 0)
        return "the mesh has no triangles";
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int c = 0; c < 3; ++c)
        {
            const int v = mesh.GetTriangle(t).GetVertex(c);
            if (v < 0 || v >= mesh.GetVertexCount())
                return "triangle " + std::to_string(t) + " names a point the mesh does not have";
        }
    const Toolbox::CPoint<float>& first = mesh.GetVertex(0);
    for (int i = 1; i < mesh.GetVertexCount(); ++i)
        if (!(mesh.GetVertex(i) == first))
            return "";
    return "all points of the mesh lie in one place";
}

void MatchLandmarksByName(const std::vector<TransferLandmark>& templateLandmarks,
                          const std::vector<TransferLandmark>& targetLandmarks,
                          std::vector<std::pair<int, int>>& matched, std::vector<int>& unmatched)
{
    matched.clear();
    unmatched.clear();
    std::vector<bool> used(templateLandmarks.size(), false);
    for (std::size_t j = 0; j < targetLandmarks.size(); ++j)
        for (std::size_t i = 0; i < templateLandmarks.size() && !targetLandmarks[j].missing; ++i)
            if (LandmarkNameMatches(templateLandmarks[i].name, targetLandmarks[j].name))
            {
                matched.emplace_back(static_cast<int>(i), static_cast<int>(j));
                used[i] = true;
                break;
            }
    for (std::size_t i = 0; i < templateLandmarks.size(); ++i)
        if (!used[i])
            unmatched.push_back(static_cast<int>(i));
}

TransferOutcome TransferLandmarks(int operation, const CMesh& templateMesh,
                                  const std::vector<TransferLandmark>& templateLandmarks, CMesh& targetMesh,
                                  const std::vector<TransferLandmark>& targetLandmarks,
                                  const std::vector<std::string>& meshNames, const std::string& folder,
                                  const CDeformationEngine::Progress& progress)
{
    const std::string templateProblem = CheckTransferMesh(templateMesh);
    if (!templateProblem.empty())
        return Outcome(TransferOutcome::Status::Refused, "template: " + templateProblem);
    const std::string targetProblem = CheckTransferMesh(targetMesh);
    if (!targetProblem.empty())
        return Outcome(TransferOutcome::Status::Refused, targetProblem);

    if (templateLandmarks.empty())
        return Outcome(TransferOutcome::Status::Refused, "the template has no landmarks to transfer");

    TransferOutcome outcome;
    if (operation == 10)
    {
        if (const std::string unpaired = CheckBijectivePair(templateMesh, targetMesh); !unpaired.empty())
            return Outcome(TransferOutcome::Status::Refused, unpaired);
        Points all;
        for (const TransferLandmark& landmark : templateLandmarks)
            all.push_back(landmark.position);
        TransferEngineData data(templateMesh, targetMesh, {}, {}, all, meshNames);
        const CDeformationEngine engine(data, 10, folder, progress);
        if (EngineStopped(engine, outcome))
            return outcome;
        Points positions;
        std::vector<Toolbox::CVector<float>> normals;
        if (!data.TransferLandmarksBijective(positions, normals))
            return Outcome(TransferOutcome::Status::Refused, "a landmark's triangle is not on the target");
        outcome.status = TransferOutcome::Status::Done;
        outcome.notes = data.report.Describe();
        for (std::size_t i = 0; i < templateLandmarks.size(); ++i)
            outcome.landmarks.push_back(
                Relabelled(templateLandmarks[i], MapBack(data, positions[i]), normals[i]));
        return outcome;
    }

    std::vector<std::pair<int, int>> matched;
    std::vector<int> unmatched;
    MatchLandmarksByName(templateLandmarks, targetLandmarks, matched, unmatched);
    Points templateControl, targetControl, transfer;
    for (const auto& [i, j] : matched)
    {
        templateControl.push_back(templateLandmarks[i].position);
        targetControl.push_back(targetLandmarks[j].position);
    }
    for (const int i : unmatched)
        transfer.push_back(templateLandmarks[i].position);
    TransferEngineData data(templateMesh, targetMesh, templateControl, targetControl, transfer, meshNames);
    const CDeformationEngine engine(data, 9, folder, progress);
    if (EngineStopped(engine, outcome))
        return outcome;
    Points projected, control, placed;
    std::vector<Toolbox::CVector<float>> normals;
    std::vector<TransferEngineData::LandmarkMatch> matches;
    data.ProjectLandmarksOntoTarget(projected, normals, &matches);
    data.GetLandmarkPositions(control);
    data.GetPlacedLandmarkPositions(placed);
    const CTransferFit fit =
        JudgeTransferFit(data.placedTemplateMesh, data.committedMesh ? *data.committedMesh : data.workingMesh,
                         data.targetMesh, placed, projected, OverMissingSurface(matches));
    for (std::size_t u = 0; u < matches.size() && u < fit.neighbourhoodGaps.size() && fit.size > 0; ++u)
        matches[u].neighbourhoodGap = fit.neighbourhoodGaps[u] / (kNeighbourhoodShare * fit.size);
    const float unit = std::sqrt(data.targetSpread);
    if (const std::string mirrored = DescribeMirroredTarget(data, unit); !mirrored.empty())
        return Outcome(TransferOutcome::Status::Refused, mirrored);
    outcome.status = TransferOutcome::Status::Done;
    outcome.notes = DescribeUnusedTargetLandmarks(targetLandmarks, matched);
    AddNote(outcome.notes, data.report.Describe());
    const std::string undecided = DescribeUndecidedPose(data, unit);
    outcome.poseUndecided = !undecided.empty();
    AddNote(outcome.notes, undecided);
    const int uncovered = data.CountUncoveredVertices();
    const bool lacksSurface = static_cast<float>(uncovered) >
                              kNegligibleUncovered * static_cast<float>(data.workingMesh.GetVertexCount());
    if (lacksSurface)
        AddNote(outcome.notes, "the target lacks part of the template's surface (" +
                                   std::to_string(uncovered) + " of " +
                                   std::to_string(data.workingMesh.GetVertexCount()) +
                                   " template points lie over no target surface)");
    std::vector<int> shapeAlone;
    std::vector<std::size_t> poorlyMatched;
    std::vector<bool> poor(unmatched.size(), false);
    for (std::size_t u = 0; u < unmatched.size() && u < matches.size(); ++u)
    {
        if (!DescribePoorMatch(matches[u]).empty())
            poorlyMatched.push_back(u), poor[u] = true;
        else if (matched.empty() && lacksSurface)
            shapeAlone.push_back(unmatched[u]);
    }
    AddNote(outcome.notes, DescribePoorMatches(templateLandmarks, unmatched, matches, poorlyMatched));
    // Without control points nothing holds the fit where the target's surface is missing: its pull may
    // shift the landmarks on intact surface too, by more than any figure of the match shows.
    if (!shapeAlone.empty())
        AddNote(outcome.notes,
                "the places of " + PrimitiveNames(templateLandmarks, shapeAlone) +
                    " are in doubt (no control points held the fit on a target that lacks part "
                    "of the template's surface): check them");
    for (std::size_t k = 0; k < matched.size() && k < control.size(); ++k)
        outcome.landmarks.push_back(Relabelled(templateLandmarks[matched[k].first], MapBack(data, control[k]),
                                               targetLandmarks[matched[k].second].normal));
    std::vector<TransferLandmark> transferred;
    for (std::size_t u = 0; u < unmatched.size() && u < projected.size(); ++u)
    {
        outcome.landmarks.push_back(
            Relabelled(templateLandmarks[unmatched[u]], MapBack(data, projected[u]), normals[u]));
        transferred.push_back(outcome.landmarks.back());
    }
    const float unheldMissing =
        matched.empty() && lacksSurface
            ? static_cast<float>(uncovered) / static_cast<float>(data.workingMesh.GetVertexCount())
            : 0.0f;
    AddNote(outcome.notes, DescribeFit(fit, unit, transferred, matches, poor, !matched.empty(), unheldMissing,
                                       outcome.poorFit));
    return outcome;
}
