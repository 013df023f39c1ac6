#pragma once

#include "transfer/LandmarkAnchor.h"
#include "transfer/TransferParameters.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <memory>
#include <string>
#include <vector>

// The working state of one template-to-target transfer: a copy of the template (workingMesh) that the
// set-up normalises, aligns and warps, the caller's target (scaled in place), the paired control points,
// the anchors of the landmarks to carry across and the parameters of the passes.
class TransferEngineData
{
public:
    using Points = std::vector<Toolbox::CPoint<float>>;

    // Copies the template, refers to the target (which must outlive the record), pairs the control points
    // by index (target points beyond the template's count are not paired) and anchors the transfer points
    // on the template. Without template control points and with equal vertex counts, about 5 % of the
    // vertices are sampled as corresponding pairs, each vertex with probability 0.001 per sweep, from the
    // 15-bit generator seeded with randomSeed, so runs repeat exactly.
    // names: template name, target name.
    TransferEngineData(const CMesh& templateMesh, CMesh& targetMesh, const Points& templateControl,
                       const Points& targetControl, const Points& transferPoints,
                       const std::vector<std::string>& names, unsigned randomSeed = 1);

    // Scales both meshes (and the control points and anchors with them) to a root-mean-square vertex
    // distance of 1 about their own centroids, which stay put. Returns false, changing nothing, when
    // either mesh has no vertices or zero spread.
    bool NormaliseScale();

    // Fits the rigid motion carrying the template control points onto the target's (identity when there
    // are none or the counts differ) and applies it to workingMesh and templateLandmarks; the anchors
    // stay. alignedTemplateMesh becomes a copy of the aligned workingMesh with fresh normals.
    void AlignRigidly();

    // AlignRigidly that moves the anchors too, then a thin-plate-spline warp from templateLandmarks to
    // targetLandmarks applied to workingMesh, templateLandmarks and the anchors. With fewer than four
    // usable pairs the warp is skipped: mesh, landmarks and anchors keep their rigidly aligned positions.
    // Measures both edge lengths (the template's on workingMesh). Returns whether the warp was applied.
    bool AlignRigidlyAndWarp();

    // Copies workingMesh's positions into committedMesh (made as a copy when absent) and refreshes its
    // vertex normals.
    void CommitPositions();

    CMesh workingMesh;
    std::unique_ptr<CMesh> committedMesh;
    CMesh alignedTemplateMesh;
    CMesh& targetMesh;
    CSimplePointSet templateLandmarks;
    CSimplePointSet targetLandmarks;
    std::vector<int> templateLandmarkVertices;
    std::vector<int> targetLandmarkVertices;
    Points transferPoints;
    std::vector<LandmarkAnchor> transferAnchors;
    std::vector<std::string> meshNames;
    float templateEdgeLength = 0;
    float targetEdgeLength = 0;
    Toolbox::CPoint<float> templateCentroid, targetCentroid;
    float templateSpread = 0;
    float targetSpread = 0;
    TransferParameters parameters;

private:
    void SampleCorrespondingVertices(unsigned randomSeed);
    Points AnchorPositions() const;
    void SetAnchorPositions(const CSimplePointSet& positions);
};
