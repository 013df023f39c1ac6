/*
 * Brings the meshes to a common scale and pose and builds what matching and fitting need: the
 * committed copy, the target's search tree and rim marks, the edge lengths and the surface
 * wrapper. NormaliseScale comes first and may refuse the meshes; the alignment follows, and the
 * rest is derived from its result. CommonSetUp serves two of the entry points, while
 * PrepareBijectiveMeshes has its own path with spin images. Both set passCounter to 0, so the next
 * ProjectionMatching that is no rematch discards earlier records.
 */
#include "transfer/TransferEngineData.h"

#include "transfer/PhaseTimer.h"

#include "transfer/AverageEdgeLength.h"
#include "transfer/ComputeDistinctiveVertices.h"
#include "transfer/MarkRimVertices.h"

#include <algorithm>

namespace
{

constexpr float kPlainLaplacianWeight = 20.5f;

} // namespace

void TransferEngineData::RefreshCommittedAndTarget()
{
    workingMesh.ComputeVertexNormals();
    committedMesh = std::make_unique<CMesh>(workingMesh);
    committedMesh->ComputeVertexNormals();
    targetMesh.ComputeVertexNormals();
    RefreshTargetSearch();
}

// The tree and the rim marks describe the same targetMesh and are indexed by its vertices, so they
// have to be rebuilt together whenever it changes.
void TransferEngineData::RefreshTargetSearch()
{
    targetKdTree = std::make_unique<KdTree>();
    targetKdTree->Build(targetMesh);
    MarkRimVertices(targetMesh, targetRim);
}

// An index outside targetRim counts as not on the rim, which also covers marks not yet made.
bool TransferEngineData::OnTargetRim(int targetVertex) const
{
    return targetVertex >= 0 && static_cast<std::size_t>(targetVertex) < targetRim.size() &&
           targetRim[static_cast<std::size_t>(targetVertex)] != 0;
}

void TransferEngineData::CommonSetUp(bool plainWrapper)
{
    PhaseTimer timer(timings.setUp);
    RefreshCommittedAndTarget();
    targetEdgeLength = AverageEdgeLength(targetMesh);
    templateEdgeLength = AverageEdgeLength(alignedTemplateMesh);
    templateSpinImages.reset();
    targetSpinImages.reset();
    if (plainWrapper)
    {
        // The uniform weights are needed for this constructor call alone; the member is emptied
        // afterwards.
        wrapperLaplacianWeights.assign(static_cast<std::size_t>(workingMesh.GetVertexCount()),
                                       kPlainLaplacianWeight);
        surfaceWrapper = std::make_unique<COpenMeshWrapper>(
            workingMesh, targetMesh, std::vector<LandmarkInput>{}, wrapperLaplacianWeights);
        wrapperLaplacianWeights.clear();
    }
    else
        surfaceWrapper = std::make_unique<COpenMeshWrapper>(workingMesh, targetMesh, wrapperLaplacianWeights,
                                                            templateEdgeLength, &parameters);
    passCounter = 0;
}

// Makes no matches itself, it only prepares for them. On false neither the alignment nor the
// set-up has run.
bool TransferEngineData::ComputeInitialMatchings(bool plainWrapper)
{
    if (!NormaliseScale())
        return false;
    AlignRigidly();
    CommonSetUp(plainWrapper);
    return true;
}

bool TransferEngineData::ComputeInitialMatchingsWithWarp(bool plainWrapper)
{
    if (!NormaliseScale())
        return false;
    AlignRigidlyAndWarp();
    CommonSetUp(plainWrapper);
    return true;
}

bool TransferEngineData::PrepareBijectiveMeshes(const std::string& folder, std::string& why)
{
    if (!NormaliseScale())
    {
        why = "a mesh has no vertices or no spread";
        return false;
    }
    AlignRigidlyAndWarp();
    RefreshCommittedAndTarget();
    targetEdgeLength = AverageEdgeLength(targetMesh);
    templateEdgeLength = AverageEdgeLength(workingMesh);
    // Both lengths are divisors below; the negated form catches NaN as well as zero.
    if (!(templateEdgeLength > 0) || !(targetEdgeLength > 0))
    {
        why = "a mesh has no edge of non-zero length";
        return false;
    }
    // The mesh with the shorter edges gets the ratio above 1, so that each edge length times its
    // ratio is the longer of the two. Template 2 and target 3 give ratios 1.5 and 1.
    if (targetEdgeLength > templateEdgeLength)
    {
        targetEdgeRatio = 1;
        templateEdgeRatio = targetEdgeLength / templateEdgeLength;
    }
    else
    {
        templateEdgeRatio = 1;
        targetEdgeRatio = templateEdgeLength / targetEdgeLength;
    }
    const std::string templateName = meshNames.empty() ? std::string() : meshNames[0];
    {
        PhaseTimer timer(timings.spinImages);
        templateSpinImages =
            SpinImageSet::ForTemplate(alignedTemplateMesh, kSpinImageWidth, templateEdgeLength,
                                      kSpinImageSupportAngle, templateEdgeRatio, folder, templateName, why);
        if (!templateSpinImages)
            return false;
        // Has to follow the template's spin images, from which the distinctive vertices are
        // chosen.
        ComputeDistinctiveVertices();
        targetSpinImages = std::make_unique<SpinImageSet>(targetMesh, kSpinImageWidth, targetEdgeLength,
                                                          kSpinImageSupportAngle, targetEdgeRatio);
        targetSpinImages->SetComputedFlags(false);
    }
    PhaseTimer wrapperTimer(timings.setUp);
    surfaceWrapper = std::make_unique<COpenMeshWrapper>(workingMesh, targetMesh, wrapperLaplacianWeights,
                                                        templateEdgeLength, &parameters);
    passCounter = 0;
    return true;
}

bool TransferEngineData::SampledAlike() const
{
    return std::max(templateEdgeRatio, targetEdgeRatio) <= kSpinImageSamplingRatio;
}

// Without spin images the earlier list stays as it is.
void TransferEngineData::ComputeDistinctiveVertices()
{
    if (!templateSpinImages)
        return;
    ::ComputeDistinctiveVertices(alignedTemplateMesh, *templateSpinImages, correlationThreshold,
                                 distinctivePercent, distinctiveness, distinctiveVertices);
}
