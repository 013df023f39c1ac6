/*
 * Runs a whole mesh transfer from the constructor, choosing one of three paths by operation number
 * and leaving the numerical work to the shared engine data. Each path sets weights, matches,
 * deforms and commits positions in a fixed order, so steps cannot be swapped freely. Progress is
 * reported before each stage, and a refusal there ends the run early. The step counter goes into
 * the names of the diagnostic files, which are written only when a diagnostics path is available.
 */
#include "transfer/CDeformationEngine.h"

#include "transfer/TransferEngineData.h"
#include "transfer/TransferFolder.h"
#include "transfer/TransferRecordSets.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/DiagnosticsFile.h"
#include "blobs/CLandmarkRecordSet.h"

namespace
{

// The progress texts spell out 6 and 16 as literals, which have to match these two counts.
constexpr int kRefinementIterations = 6;
constexpr int kTranslationIterations = 16;
constexpr float kSetUpSmoothingScale = 1.0f;
constexpr float kPassSmoothingScale = 0.75f;

} // namespace

CDeformationEngine::CDeformationEngine(TransferEngineData& engineData, int operation,
                                       const std::string& folder, const Progress& progress)
    : data(engineData), m_folder(folder), m_progress(progress)
{
    // Operation 10 stops after the initial matching, without warp, refinement passes or diagnostic
    // meshes.
    if (operation == 10)
    {
        m_succeeded = RunInitialMatching(false, false);
        stepCounter = 1;
        return;
    }
    // Operation 9 fits by spin images, if the sampling allows it, and then by translation passes.
    // The early returns leave m_succeeded as it was initialised.
    if (operation == 9)
    {
        if (!PrepareBijectiveTransfer())
            return;
        SaveBothMeshes();
        RunTranslationErrorPasses();
        if (m_cancelled)
            return;
        SaveSITemplateMesh();
        m_succeeded = true;
        return;
    }
    // Other operation numbers take the full path. The counter goes from 1 to 7 over the six
    // refinement passes and to 8 for the final files.
    stepCounter = 1;
    if (!RunInitialMatching(true, true))
        return;
    SaveTemplateMesh();
    RunRefinementPasses();
    if (m_cancelled)
        return;
    ++stepCounter;
    SaveTemplateMeshPass();
    SaveSITemplateMesh();
    m_succeeded = true;
}

bool CDeformationEngine::Report(const std::string& status, float done)
{
    // Without a callback nothing is ever cancelled. After a refusal the flag stays set, so later
    // calls answer false whatever the callback says.
    if (m_progress && !m_progress(status, done))
        m_cancelled = true;
    return !m_cancelled;
}

void CDeformationEngine::SetPairWeights(float matchOrientation, float matchPosition,
                                        float landmarkOrientation, float landmarkPosition)
{
    data.parameters.matchOrientationWeight = matchOrientation;
    data.parameters.matchPositionWeight = matchPosition;
    data.parameters.landmarkOrientationWeight = landmarkOrientation;
    data.parameters.landmarkPositionWeight = landmarkPosition;
}

bool CDeformationEngine::RunInitialMatching(bool plainWrapper, bool warp)
{
    if (!Report("Initial matching", 0))
        return false;
    // RunRefinementPasses sets no weights of its own, so it starts from the values chosen here.
    SetPairWeights(0.3f, 0.3f, 5.0f, 50.0f);
    data.descriptorWeight = 0.5f;
    data.distinctivePercent = 70.0f;
    data.anchorSmoothingWeight = 0.005f;
    data.correlationThreshold = 0.6f;
    data.parameters.smoothingScale = kSetUpSmoothingScale;
    const bool ready = warp ? data.ComputeInitialMatchingsWithWarp(plainWrapper)
                            : data.ComputeInitialMatchings(plainWrapper);
    if (!ready)
    {
        m_error = "the mesh has no vertices or all its vertices coincide";
        return false;
    }
    data.CommitPositions();
    // The scale drops from 1.0 to 0.75 only after the matching has succeeded, ready for the passes
    // that follow.
    data.parameters.smoothingScale = kPassSmoothingScale;
    return true;
}

void CDeformationEngine::RunRefinementPasses()
{
    for (int i = 0; i < kRefinementIterations; ++i)
    {
        // The refinement passes cover the range from 0.1 upwards: the first reports 0.1 and the
        // sixth 0.85. Cancelling takes effect here, between passes, so a started pass is completed
        // and committed.
        if (!Report("Refinement pass " + std::to_string(i + 1) + " of 6",
                    0.1f + 0.9f * static_cast<float>(i) / kRefinementIterations))
            return;
        ++stepCounter;
        data.MatchToTarget();
        data.SmoothRotations();
        // The anchors are taken from this pass's matches before the smoothing that is pulled by
        // them.
        data.SetAnchorsFromMatches();
        data.SmoothPass();
        data.CommitPositions();
    }
}

bool CDeformationEngine::PrepareBijectiveTransfer()
{
    if (!Report("Spin images", 0))
        return false;
    SetPairWeights(0.5f, 2.0f, 0.05f, 10.0f);
    data.descriptorWeight = 0.0f;
    data.distinctivePercent = 70.0f;
    data.anchorSmoothingWeight = 0.005f;
    data.correlationThreshold = 0.5f;
    data.parameters.smoothingScale = kSetUpSmoothingScale;
    // Receives m_error to fill in the reason, unlike the initial matching, whose message is set in
    // this class.
    if (!data.PrepareBijectiveMeshes(m_folder, m_error))
        return false;
    SaveTemplateMeshForSide(0);
    // Meshes sampled unlike are fitted by the translation passes alone (see SampledAlike).
    for (int k = 0; k < (data.SampledAlike() ? 2 : 0); ++k)
    {
        if (!Report("Spin-image matching " + std::to_string(k + 1) + " of 2", 0.05f + 0.05f * k))
            return false;
        SaveSIMatchings(k);
    }
    data.parameters.smoothingScale = kPassSmoothingScale;
    // The counts have to be read before the two resets below release the spin images.
    data.report.correlationOutOfRange +=
        data.templateSpinImages->GetOutOfRangeCount() + data.targetSpinImages->GetOutOfRangeCount();
    data.templateSpinImages.reset();
    data.targetSpinImages.reset();
    return true;
}

// Performs a complete matching and deformation round; the comparison file is a by-product. It is
// written between Correspond and the deformation, so it records the state before this round's
// move.
void CDeformationEngine::SaveSIMatchings(int k)
{
    data.MatchBySpinImages();
    data.SmoothRotationsOnlyAndFit();
    // Lowers the weight from 0.5 to 0.05 after the first smoothing. Nothing in this method raises
    // it again, so the second round begins with 0.05.
    data.parameters.matchOrientationWeight = 0.05f;
    data.SmoothRotations();
    data.Correspond();
    // The step counter does not move between the two rounds, so k in the prefix keeps their file
    // names apart.
    SaveComparisonFile("SIMatchingsAfterSmoothing" + std::to_string(k));
    data.DeformToTargetsStep();
    data.CommitPositions();
}

// Each pass deforms twice: first by orientations, after the matches have been classified and
// sifted, then towards the targets found by a second projection from the moved surface.
void CDeformationEngine::RunTranslationErrorPasses()
{
    float factor = 1.0f;
    data.parameters.smoothingScale = kPassSmoothingScale;
    for (int r = 0; r < kTranslationIterations; ++r)
    {
        // Reports from 0.15 in the first pass to about 0.95 in the sixteenth. A cancel returns at
        // once and skips the final commit below the loop.
        if (!Report("Translation pass " + std::to_string(r + 1) + " of 16",
                    0.15f + 0.85f * static_cast<float>(r) / kTranslationIterations))
            return;
        ++stepCounter;
        data.ProjectionMatching(false);
        data.ClassifyAnchors();
        // The factor grows by 0.05 per pass, from 1.0 in the first to 1.75 in the sixteenth.
        data.SiftMatches(factor);
        factor += 0.05f;
        // Has to be set again in each pass, because the second half lowers the match orientation
        // weight to 0.05; the other three weights are equal in both halves.
        SetPairWeights(0.5f, 2.0f, 0.05f, 10.0f);
        data.SmoothRotationsOnlyAndFit();
        data.DeformByOrientationsStep();
        data.ProjectionMatching(true);
        data.SmoothRotations();
        SetPairWeights(0.05f, 2.0f, 0.05f, 10.0f);
        data.Correspond();
        SaveComparisonFile("AfterSmoothingProjection_" + std::to_string(stepCounter));
        data.DeformToTargetsStep();
        // Commits at r = 3, 6, 9, 12 and 15, that is after passes 4, 7, 10, 13 and 16; r > 1 keeps
        // the very first pass out.
        if (r > 1 && r % 3 == 0)
            data.CommitPositions();
    }
    // Ensures that the last positions are committed even if the pass count is changed to one that
    // does not end on a commit pass.
    data.CommitPositions();
}

std::string CDeformationEngine::TargetName() const
{
    // The second mesh name is the target's; with fewer than two names the file names simply lack
    // that part.
    return ReduceToFileName(data.meshNames.size() > 1 ? data.meshNames[1] : std::string());
}

void CDeformationEngine::SavePly(const std::string& name, const CMesh& mesh) const
{
    const auto path = Toolbox::DiagnosticsFile(name);
    if (!path)
        return;
    CPlyFile file;
    std::string error;
    // Diagnostics do not influence the transfer: the error text is dropped and the run goes on.
    file.Save(path->string(), mesh, CProgressManager(), error);
}

void CDeformationEngine::SaveTemplateMesh()
{
    // Probes with a dummy name, so that the mesh is not assembled when no file would be written.
    if (!Toolbox::DiagnosticsFile("x"))
        return;
    std::vector<Toolbox::CPoint<float>> points;
    data.GetWrappedTemplateMeshAndLandmarks(outputMeshA, points);
    SavePly("TemplateMesh_" + TargetName() + std::to_string(stepCounter) + ".ply", outputMeshA);
}

void CDeformationEngine::SaveTemplateMeshPass()
{
    if (!Toolbox::DiagnosticsFile("x"))
        return;
    std::vector<Toolbox::CPoint<float>> points;
    data.GetWrappedTemplateMeshAndLandmarks(outputMeshA, points);
    // The counter appears twice to keep this name distinct from SaveTemplateMesh: step 8 with
    // target "head" gives TemplateMesh_head88.ply.
    SavePly("TemplateMesh_" + TargetName() + std::to_string(stepCounter) + std::to_string(stepCounter) +
                ".ply",
            outputMeshA);
}

void CDeformationEngine::SaveTemplateMeshForSide(int k)
{
    if (!Toolbox::DiagnosticsFile("x"))
        return;
    std::vector<Toolbox::CPoint<float>> points;
    // Takes the template mesh rather than the wrapped one that the two methods above save.
    data.GetTemplateMeshAndLandmarks(outputMeshA, points);
    SavePly("TemplateMesh_" + TargetName() + std::to_string(k) + ".ply", outputMeshA);
}

void CDeformationEngine::SaveSITemplateMesh()
{
    if (!Toolbox::DiagnosticsFile("x"))
        return;
    data.GetWorkingMesh(outputMeshA);
    SavePly("SITemplateMesh_" + TargetName() + std::to_string(stepCounter) + ".ply", outputMeshA);
}

void CDeformationEngine::SaveBothMeshes()
{
    const auto path =
        Toolbox::DiagnosticsFile("zBothMeshes_" + TargetName() + std::to_string(stepCounter) + ".comp");
    if (!path)
        return;
    std::vector<Toolbox::CPoint<float>> templatePoints, targetPoints;
    // The output meshes are scratch members that the save methods overwrite, so they hold whatever
    // was saved last.
    data.GetTemplateMeshAndLandmarks(outputMeshA, templatePoints);
    data.GetTargetMeshAndLandmarks(outputMeshB, targetPoints);
    CLandmarkRecordSet set;
    BuildBothMeshesRecordSet(set, outputMeshA, outputMeshB);
    set.SaveFile(path->string());
}

void CDeformationEngine::SaveComparisonFile(const std::string& prefix)
{
    // A prefix may carry the counter as well: in the translation passes, step 5 with target "head"
    // gives AfterSmoothingProjection_5head5.comp.
    const auto path = Toolbox::DiagnosticsFile(prefix + TargetName() + std::to_string(stepCounter) + ".comp");
    if (!path)
        return;
    std::vector<Toolbox::CPoint<float>> templatePoints, targetPoints;
    data.GetTemplateMeshAndLandmarks(outputMeshA, templatePoints);
    data.GetTargetMeshAndLandmarks(outputMeshB, targetPoints);
    CLandmarkRecordSet set;
    // The correspondences and smoothing points come from the engine data as they stand, so callers
    // run Correspond first.
    BuildComparisonRecordSet(set, outputMeshA, outputMeshB, data.correspondenceStarts,
                             data.correspondenceEnds, data.smoothingPointsA, data.smoothingPointsB);
    set.SaveFile(path->string());
}
