#include "transfer/TransferEngineData.h"

#include "transfer/PhaseTimer.h"

#include "transfer/AverageEdgeLength.h"
#include "transfer/FindNearestVertices.h"
#include "transfer/MeanNearestDistance.h"
#include "transfer/SurfaceMoments.h"

#include "platform/Random.h"
#include "toolbox/CHornAlignment.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/CThinPlateSpline.h"

#include <cmath>

namespace
{

void AddPresent(CSimplePointSet& set, const TransferEngineData::Points& points)
{
    for (const Toolbox::CPoint<float>& p : points)
        set.AddPoint(p, false, 0);
}

} // namespace

TransferEngineData::TransferEngineData(const CMesh& templateMesh, CMesh& target,
                                       const Points& templateControl, const Points& targetControl,
                                       const Points& transfer, const std::vector<std::string>& names,
                                       unsigned randomSeed)
    : workingMesh(templateMesh), targetMesh(target), transferPoints(transfer), meshNames(names)
{
    PhaseTimer timer(timings.setUp);
    workingMesh.ComputeVertexNormals();
    FindNearestVertices(workingMesh, templateControl, templateLandmarkVertices);
    targetMesh.ComputeVertexNormals();
    AnchorTransferPoints(workingMesh, transferPoints, transferAnchors);
    FindNearestVertices(targetMesh, targetControl, targetLandmarkVertices);
    targetEdgeLength = AverageEdgeLength(targetMesh);
    templateEdgeLength = AverageEdgeLength(workingMesh);
    if (templateControl.empty() && workingMesh.GetVertexCount() == targetMesh.GetVertexCount())
    {
        SampleCorrespondingVertices(randomSeed);
        return;
    }
    const std::size_t pairs = std::min(templateControl.size(), targetControl.size());
    templateLandmarks.Reserve(static_cast<int>(pairs));
    targetLandmarks.Reserve(static_cast<int>(pairs));
    AddPresent(templateLandmarks,
               Points(templateControl.begin(), templateControl.begin() + std::ptrdiff_t(pairs)));
    AddPresent(targetLandmarks, Points(targetControl.begin(), targetControl.begin() + std::ptrdiff_t(pairs)));
}

void TransferEngineData::SampleCorrespondingVertices(unsigned randomSeed)
{
    templateLandmarks.Clear();
    targetLandmarks.Clear();
    const int n = workingMesh.GetVertexCount();
    const float wanted = 0.05f * static_cast<float>(n);
    Platform::CRandom15 random(randomSeed);
    while (static_cast<float>(templateLandmarks.GetCount()) < wanted)
        for (int i = 0; i < n && static_cast<float>(templateLandmarks.GetCount()) < wanted; ++i)
            if (static_cast<float>(random.Next()) / 32767.0f > 0.999f)
            {
                templateLandmarks.AddPoint(workingMesh.GetVertex(i), false, 0);
                targetLandmarks.AddPoint(targetMesh.GetVertex(i), false, 0);
            }
}

TransferEngineData::Points TransferEngineData::AnchorPositions() const
{
    Points positions;
    positions.reserve(transferAnchors.size());
    for (const LandmarkAnchor& anchor : transferAnchors)
        positions.push_back(anchor.position);
    return positions;
}

void TransferEngineData::SetAnchorPositions(const CSimplePointSet& positions)
{
    for (std::size_t i = 0; i < transferAnchors.size() && static_cast<int>(i) < positions.GetCount(); ++i)
        transferAnchors[i].position = *positions.GetPoint(static_cast<int>(i));
}

bool TransferEngineData::NormaliseScale()
{
    PhaseTimer timer(timings.alignAndWarp);
    CMeshPointSet templateView(workingMesh);
    CMeshPointSet targetView(targetMesh);
    float spreadT = 0, spreadG = 0;
    Toolbox::CPoint<float> centreT, centreG;
    if (templateView.GetCount() == 0 || targetView.GetCount() == 0)
        return false;
    templateView.GetCentroidAndSpread(spreadT, centreT);
    targetView.GetCentroidAndSpread(spreadG, centreG);
    if (!(spreadT > 0) || !(spreadG > 0) || !std::isfinite(spreadT) || !std::isfinite(spreadG))
        return false;
    templateCentroid = centreT;
    targetCentroid = centreG;
    templateSpread = spreadT;
    targetSpread = spreadG;
    CSimplePointSet anchors;
    AddPresent(anchors, AnchorPositions());
    const float sT = 1.0f / std::sqrt(templateSpread);
    const float sG = 1.0f / std::sqrt(targetSpread);
    templateView.ScaleAbout(sT, templateCentroid);
    targetView.ScaleAbout(sG, targetCentroid);
    templateLandmarks.ScaleAbout(sT, templateCentroid);
    anchors.ScaleAbout(sT, templateCentroid);
    targetLandmarks.ScaleAbout(sG, targetCentroid);
    SetAnchorPositions(anchors);
    return true;
}

void TransferEngineData::AlignRigidly()
{
    PhaseTimer timer(timings.alignAndWarp);
    CHornAlignment horn;
    CMeshPointSet templateView(workingMesh);
    if (horn.Compute(templateLandmarks, targetLandmarks))
    {
        horn.Transform(templateView, templateView);
        horn.Transform(templateLandmarks, templateLandmarks);
    }
    alignedTemplateMesh = workingMesh;
    alignedTemplateMesh.ComputeVertexNormals();
    placedTemplateMesh = alignedTemplateMesh;
}

bool TransferEngineData::AlignRigidlyAndWarp()
{
    PhaseTimer timer(timings.alignAndWarp);
    CHornAlignment horn;
    CMeshPointSet templateView(workingMesh);
    CSimplePointSet anchors;
    AddPresent(anchors, AnchorPositions());
    if (horn.Compute(templateLandmarks, targetLandmarks))
    {
        horn.Transform(templateView, templateView);
        horn.Transform(templateLandmarks, templateLandmarks);
        horn.Transform(anchors, anchors);
        SetAnchorPositions(anchors);
    }
    else if (templateLandmarks.GetCount() == 0)
    {
        PlaceOverTarget(anchors);
        SetAnchorPositions(anchors);
    }
    alignedTemplateMesh = workingMesh;
    alignedTemplateMesh.ComputeVertexNormals();

    CThinPlateSpline spline;
    CSimplePointSet warpedMesh, warpedLandmarks, warpedAnchors;
    bool warped = spline.Compute(templateLandmarks, targetLandmarks);
    if (warped)
    {
        spline.Transform(templateView, warpedMesh);
        spline.Transform(templateLandmarks, warpedLandmarks);
        spline.Transform(anchors, warpedAnchors);
        warped = warpedMesh.GetCount() == templateView.GetCount() &&
                 warpedLandmarks.GetCount() == templateLandmarks.GetCount() &&
                 warpedAnchors.GetCount() == anchors.GetCount();
    }
    if (warped)
    {
        Points warpedPoints(static_cast<std::size_t>(warpedMesh.GetCount()));
        for (int i = 0; i < warpedMesh.GetCount(); ++i)
            warpedPoints[static_cast<std::size_t>(i)] = *warpedMesh.GetPoint(i);
        warped = WarpBringsCloser(warpedPoints);
        if (warped)
            for (int i = 0; i < workingMesh.GetVertexCount(); ++i)
                workingMesh.GetVertex(i) = warpedPoints[static_cast<std::size_t>(i)];
    }
    if (warped)
    {
        templateLandmarks = warpedLandmarks;
        SetAnchorPositions(warpedAnchors);
    }
    placedTemplateMesh = workingMesh;
    targetEdgeLength = AverageEdgeLength(targetMesh);
    templateEdgeLength = AverageEdgeLength(workingMesh);
    return warped;
}

// Without control pairs nothing says where the template lies on the target but the surfaces themselves:
// the template is laid onto the target by the rigid motion that fits the two surfaces best, whatever the
// turn between them and whatever their triangles (FindTemplatePose); where the surfaces have no area, only
// its surface centroid is moved onto the target's. Left where it was, a template made elsewhere, or a
// target scanned in another pose, starts beside or across the target, and the passes drag it over the
// surface, so that its landmarks land slid. anchors moves with the template.
void TransferEngineData::PlaceOverTarget(CSimplePointSet& anchors)
{
    poseSearched = FindTemplatePose(workingMesh, targetMesh, templatePose);
    if (poseSearched)
    {
        for (int i = 0; i < workingMesh.GetVertexCount(); ++i)
            workingMesh.GetVertex(i) = templatePose.pose.Apply(workingMesh.GetVertex(i));
        for (int i = 0; i < anchors.GetCount(); ++i)
            *anchors.GetPoint(i) = templatePose.pose.Apply(*anchors.GetPoint(i));
        return;
    }
    CSurfaceMoments templateSurface, targetSurface;
    if (!MeasureSurfaceMoments(workingMesh, templateSurface) ||
        !MeasureSurfaceMoments(targetMesh, targetSurface))
        return;
    const Toolbox::CVector<float> move = targetSurface.centroid - templateSurface.centroid;
    for (int i = 0; i < workingMesh.GetVertexCount(); ++i)
        workingMesh.GetVertex(i) += move;
    for (int i = 0; i < anchors.GetCount(); ++i)
        *anchors.GetPoint(i) += move;
}

// A spline through few pairs extrapolates its affine part from them: pairs that lie nearly in a plane, or
// that were placed a little apart on the two meshes, make it squash or shear the template far from the
// target (an ear folded onto the back), and no later pass brings the template back. The warp is taken only
// when it leaves the template closer to the target's surface than the rigid alignment does, measured as
// the symmetric mean distance between the two meshes' vertices.
bool TransferEngineData::WarpBringsCloser(const Points& warped) const
{
    const Points rigid(workingMesh.GetVertices().begin(), workingMesh.GetVertices().end());
    const Points target(targetMesh.GetVertices().begin(), targetMesh.GetVertices().end());
    KdTree rigidTree, warpedTree, targetTree;
    rigidTree.Build(rigid);
    warpedTree.Build(warped);
    targetTree.Build(target);
    return MeanNearestGap(warped, warpedTree, target, targetTree) <=
           MeanNearestGap(rigid, rigidTree, target, targetTree);
}

void TransferEngineData::CommitPositions()
{
    if (!committedMesh || committedMesh->GetVertexCount() != workingMesh.GetVertexCount())
        committedMesh = std::make_unique<CMesh>(workingMesh);
    for (int i = 0; i < workingMesh.GetVertexCount(); ++i)
        committedMesh->GetVertex(i) = workingMesh.GetVertex(i);
    committedMesh->ComputeVertexNormals();
}
