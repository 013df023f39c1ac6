#pragma once

#include "transfer/COpenMeshWrapper.h"
#include "transfer/FindTemplatePose.h"
#include "transfer/KdTree.h"
#include "transfer/LandmarkAnchor.h"
#include "transfer/MatchRecord.h"
#include "transfer/SpinImageSet.h"
#include "transfer/TransferParameters.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The working state of one template-to-target transfer: a copy of the template (workingMesh) that the
// set-up normalises, aligns and warps, the caller's target (scaled in place), the paired control points,
// the anchors of the landmarks to carry across and the parameters of the passes.
class TransferEngineData
{
public:
    using Points = std::vector<Toolbox::CPoint<float>>;

    // The spin images of the descriptor-guided transfer: width x width bins over a support of 90 degrees.
    static constexpr int kSpinImageWidth = 10;
    static constexpr float kSpinImageSupportAngle = 90.0f;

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
    // targetLandmarks applied to workingMesh, templateLandmarks and the anchors. Without control pairs the
    // template and anchors are laid on the target by the pose its surface fits best (FindTemplatePose;
    // poseSearched and templatePose say what was found). The warp is skipped, and mesh, landmarks and
    // anchors keep their rigidly aligned positions, with fewer than four usable pairs and when the warped
    // template lies farther from the target (symmetric mean distance between the meshes' vertices) than
    // the rigidly aligned one. placedTemplateMesh becomes a copy of the result.
    // Measures both edge lengths (the template's on workingMesh). Returns whether the warp was applied.
    bool AlignRigidlyAndWarp();

    // Copies workingMesh's positions into committedMesh (made as a copy when absent) and refreshes its
    // vertex normals.
    void CommitPositions();

    // ---- Set-ups (one per record, straight after construction) ----

    // NormaliseScale, AlignRigidly (or AlignRigidlyAndWarp), then the common set-up: fresh normals,
    // committedMesh, the target's kd-tree, both edge lengths (the template's on alignedTemplateMesh) and
    // the surface wrapper (plainWrapper: first form with Laplacian weights 20.5; else the second form
    // with the textured fitter). False, changing nothing, when NormaliseScale refuses the meshes.
    bool ComputeInitialMatchings(bool plainWrapper);
    bool ComputeInitialMatchingsWithWarp(bool plainWrapper);

    // The set-up of the descriptor-guided transfer: normalise, align and warp, committedMesh, kd-tree,
    // edge lengths and ratios (both spin-image sets use the larger edge length as bin size), the
    // template's spin images (from folder's "TemplateMeshSI_<template>.txt" when present, else computed),
    // the distinctive vertices, the target's images (computed on first use) and the second-form wrapper.
    // Out: why - the reason on failure (meshes refused, or "<path>: <reason>" for a bad image file).
    bool PrepareBijectiveMeshes(const std::string& folder, std::string& why);

    // Whether template and target are sampled alike enough for their spin images to be compared: their
    // mean edge lengths (after PrepareBijectiveMeshes) differ by at most kSpinImageSamplingRatio. A spin
    // image counts vertices per bin, and bins as large as the coarser mesh's edges hold a few of its
    // vertices against many of the finer one's: the best correlation among nearby candidates is then
    // noise, and matching by it drags the template over the target (a blended average, with triangles
    // several times a scan's, slid a scan's landmarks by 4% of its height).
    static constexpr float kSpinImageSamplingRatio = 2.0f;
    bool SampledAlike() const;

    // Scores the template's vertices by their spin images (see ComputeDistinctiveVertices).
    void ComputeDistinctiveVertices();

    // ---- Refinement passes ----

    // The working mesh's vertex normals averaged k times over each vertex's neighbours within 4 edges.
    // Out: normals - one unnormalised vector per vertex.
    void SmoothTemplateNormals(int iterations, std::vector<Toolbox::CVector<float>>& normals);

    // The result of one matching pass: per matched template vertex its chosen target vertex, the target
    // point (moved onto the line of its smoothed normal) and the interpolated target normal.
    struct MatchLists
    {
        std::vector<int> templateVertices;
        std::vector<int> targetVertices;
        Points points;
        std::vector<Toolbox::CVector<float>> normals;
    };

    // Matches every wrapper vertex (all) or the listed ones (landmark vertices skipped) to the nearest of
    // their 100 nearest target vertices that faces the same way (normal cosine >= 0.9) and does not lie in
    // the vertex's tangent plane (nearInPlane: except within a target edge length of the vertex).
    // Negative list entries and zero template normals are counted.
    void MatchingPass(bool all, const std::vector<int>& vertices, MatchLists& out, bool nearInPlane = false);

    // Rebuilds vertexMatches from a matching pass of every vertex (kind 0), landmark vertices matched to
    // their target landmark vertices.
    void MatchToTarget();

    // Five sweeps averaging each matched record's offset and rotation with its matched neighbours' within
    // 6 edges (weights 1 / squared distance; coincident neighbours are skipped) into the second candidate,
    // moved half way back to the vertex. Landmark records are left alone. The Only form keeps the point.
    void SmoothRotations();
    void SmoothRotationsOnly();

    // Anchors the wrapper's surface at every matched record's first candidate.
    void SetAnchorsFromMatches();

    // One anchored smoothing (weight 5 per anchor), copied into workingMesh and committed.
    bool SmoothPass();

    // ---- Translation-error and spin-image passes ----

    // Matches the free vertices again (rematch: kind 0; otherwise the first call matches every vertex from
    // reset records and later calls those of kind 0 or above) and the landmark vertices as anchors
    // (kind -1) with the landmark weights. Without rematch it advances passCounter.
    void ProjectionMatching(bool rematch);

    // ClassifyAnchors and SiftMatches over vertexMatches with this record's settings; records that still
    // used their second candidate are counted in the report.
    void ClassifyAnchors();
    void SiftMatches(float factor);

    // Matches the distinctive vertices by spin image: for each, among up to 20 nearby target vertices
    // facing the same way, the best mix of correlation and nearness; a target vertex chosen twice keeps the
    // better correlated template vertex. Landmark vertices are matched to their target landmark vertices.
    void MatchBySpinImages();

    // The target candidates of a spin-image match: up to count target vertices near point whose normal
    // cosine with normal exceeds leastCosine, stopping at the first farther than
    // distanceFactor * templateEdgeLength (squared distance) or after 3 * count vertices.
    // Returns true when count were found; the ones found stay in the outputs either way.
    bool FindSpinImageCandidates(int count, const Toolbox::CPoint<float>& point,
                                 const Toolbox::CVector<float>& normal, std::vector<int>& indices,
                                 Points& points, float leastCosine, float distanceFactor);

    // workingMesh and the wrapper take committedMesh's positions; the fitter follows.
    void PushCommittedPositions();

    // The fit's correspondences from vertexMatches (the shown start and end points and anchors refilled).
    void Correspond();
    // PushCommittedPositions, Correspond and the textured fit. False when the fit cannot be set up.
    bool CorrespondAndFit();

    // SmoothRotationsOnly then CorrespondAndFit, with the same results: the fit's systems depend only on
    // the committed positions and the records' kinds and weights, which the smoothing leaves alone, so the
    // fit is set up on a second thread while this one smooths; the correspondences are then taken again
    // for the smoothed orientations.
    bool SmoothRotationsOnlyAndFit();

    // The fitted deformation towards the targets (or by the orientations only), copied into workingMesh.
    void DeformToTargetsStep();
    void DeformByOrientationsStep();

    // ---- Results ----

    // A copy of workingMesh and the positions on it of the template control points' nearest vertices
    // (templateLandmarks refilled with them). Nothing without a surface wrapper. The Wrapped form takes
    // the wrapper's current positions for the mesh.
    void GetTemplateMeshAndLandmarks(CMesh& mesh, Points& landmarks);
    void GetWrappedTemplateMeshAndLandmarks(CMesh& mesh, Points& landmarks);
    void GetTargetMeshAndLandmarks(CMesh& mesh, Points& landmarks) const;
    void GetWorkingMesh(CMesh& mesh) const { mesh = workingMesh; }
    void GetLandmarkPositions(Points& positions) const;
    // Every anchor evaluated on placedTemplateMesh: where the template as laid on the target puts each
    // landmark.
    void GetPlacedLandmarkPositions(Points& positions) const;

    // How well one projected landmark found its place, in the figures the passes judge matches by: the
    // correlation of the spin image of the landmark's template vertex (on alignedTemplateMesh) with that of
    // the target vertex it was projected beside, its distance from the fitted template in template edge
    // lengths, and whether that target vertex faces the same way as the fitted template there.
    // overMissingSurface: it lies over surface the target lacks (as CountUncoveredVertices judges a
    // vertex, or its nearest target vertex facing the same way ends in a rim).
    struct LandmarkMatch
    {
        float correlation = 0;
        float gap = 0;
        bool facing = true;
        bool overMissingSurface = false;
        // The mean distance of the template's surface around the landmark, moved as the fit moved it as a
        // whole, from the target's surface, as a share of that neighbourhood's radius (JudgeTransferFit).
        float neighbourhoodGap = 0;
    };

    // Every anchor evaluated on the deformed template, then projected onto the target: the closest point
    // on the triangles around the nearest target vertex facing the same way as the interpolated normal
    // (the nearest vertex when none does). Out: one position and normal per anchor; with matches, one
    // LandmarkMatch per anchor (images computed for the landmarks' vertices only).
    void ProjectLandmarksOntoTarget(Points& positions, std::vector<Toolbox::CVector<float>>& normals,
                                    std::vector<LandmarkMatch>* matches = nullptr);

    // The vertices of the deformed template over surface the target lacks: their nearest target vertex
    // lies on an open rim and the target's surface around it lies more than half a template edge length
    // aside of the vertex's normal. 0 for a target without rims.
    int CountUncoveredVertices();

    // Every anchor's weights evaluated on the target triangle of the same index.
    // Returns false, with empty outputs, when an anchor's triangle is not a triangle of the target.
    bool TransferLandmarksBijective(Points& positions, std::vector<Toolbox::CVector<float>>& normals) const;

    // Per-event counts of what the passes could not do as asked, reported once by the operation.
    struct Report
    {
        int wrongIndex = 0;            // negative vertex in a matching list
        int zeroTemplateNormal = 0;    // a template vertex without a normal in a matching pass
        int secondCandidateInUse = 0;  // records still holding a smoothed candidate when classified or sifted
        int correlationOutOfRange = 0; // spin-image correlations outside [-1.1, 1.1]

        // One line naming every count that is not 0; "" when all are.
        std::string Describe() const;
    };
    Report report;

    // Seconds spent per phase, summed over the transfer (read by the benchmark).
    struct PhaseTimes
    {
        double setUp = 0;             // construction
        double alignAndWarp = 0;      // normalisation, rigid fit and warp
        double spinImages = 0;        // the template's images and distinctive vertices
        double spinImageMatching = 0; // the spin-image matching (with the target's images it needs)
        double matching = 0;          // surface matching passes and rotation smoothing
        double factorisation = 0;     // correspondences and the textured fit's factorisations (beyond the
                                      // rotation smoothing that runs beside them)
        double solves = 0;            // deformation solves and smoothing
        double projection = 0;        // landmarks onto the target
    };
    PhaseTimes timings;

    // Where the template was laid on the target without control pairs (poseSearched), and whether the
    // shape decided it (see FindTemplatePose).
    bool poseSearched = false;
    CTemplatePose templatePose;

    CMesh workingMesh;
    std::unique_ptr<CMesh> committedMesh;
    CMesh alignedTemplateMesh;
    // The template as laid on the target before any pass: rigidly by its pose or its control points, and
    // warped by them where the warp was taken (AlignRigidly, AlignRigidlyAndWarp).
    CMesh placedTemplateMesh;
    CMesh& targetMesh;
    // Per target vertex, 1 on an open rim of the target (MarkRimVertices), refreshed with the kd-tree. A
    // template vertex whose nearest target vertex facing it lies on a rim, aside of its normal, is over
    // surface the target lacks (a partial scan): it is left unmatched, so that it does not pull the
    // template onto the rim.
    std::vector<char> targetRim;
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

    std::unique_ptr<COpenMeshWrapper> surfaceWrapper;
    std::unique_ptr<KdTree> targetKdTree;
    std::unique_ptr<SpinImageSet> templateSpinImages;
    std::unique_ptr<SpinImageSet> targetSpinImages;
    std::vector<float> distinctiveness;
    std::vector<unsigned> distinctiveVertices;
    std::vector<MatchRecord> vertexMatches;
    std::vector<float> wrapperLaplacianWeights;
    float templateEdgeRatio = 0;
    float targetEdgeRatio = 0;
    int passCounter = 0;
    float descriptorWeight = 0;
    float distinctivePercent = 0;
    float anchorSmoothingWeight = 0;
    float correlationThreshold = 0;
    Points smoothingPointsA, smoothingPointsB;
    Points correspondenceStarts, correspondenceEnds;

private:
    void CommonSetUp(bool plainWrapper);
    void PlaceOverTarget(CSimplePointSet& anchors);
    bool WarpBringsCloser(const Points& warped) const;
    int FindPassingCandidate(const Toolbox::CPoint<float>& p, const Toolbox::CVector<float>& normal,
                             std::vector<KdPoint>& found, std::vector<int>& indices, bool nearInPlane) const;
    void ProjectOntoTarget(int t, const Toolbox::CPoint<float>& p, const Toolbox::CVector<float>& q,
                           Toolbox::CPoint<float>& point, Toolbox::CVector<float>& targetNormal) const;
    bool Passes(const KdPoint& c, const Toolbox::CPoint<float>& p, const Toolbox::CVector<float>& normal,
                bool nearInPlane) const;
    void RefreshCommittedAndTarget();
    void RefreshTargetSearch();
    bool OnTargetRim(int targetVertex) const;
    // Whether p (with normal) lies over surface the target lacks: targetVertex (its nearest target vertex,
    // or the nearest facing it) is on a rim and the surface around it lies more than half an edge length
    // aside of p's normal.
    bool BeyondRim(const Toolbox::CPoint<float>& p, const Toolbox::CVector<float>& normal,
                   int targetVertex) const;
    bool OverMissingSurface(const Toolbox::CPoint<float>& p, const Toolbox::CVector<float>& normal) const;
    void SmoothRotationSweeps(bool movePoints);

    // The vertices within rings + 1 edges of each template vertex (CollectRingNeighbours order), walked
    // once per ring size: the passes move vertices but never change the template's triangles.
    struct RingTable
    {
        std::vector<std::size_t> offsets; // vertex v's ring is [offsets[v], offsets[v + 1])
        std::unique_ptr<int[]> vertices;
    };
    const RingTable& Rings(int rings);
    // Per vertex of the rotation sweeps, its matched neighbours of non-zero weight w (in ring order) with
    // w / W, W the sum of its ring's weights: vertex v's are shares[starts[v] .. ends[v]).
    struct RotationWeights
    {
        struct Share
        {
            int vertex;
            float share;
        };
        std::vector<Share> shares;
        std::vector<std::size_t> starts;
        std::vector<std::size_t> ends;
    };
    // Sets m_rotationWeights to the weights 1 / d^2 (d the committed distance) of the rings of vertices,
    // over the cores; unmatched and coincident neighbours weigh 0. Weights worked out from the same rings,
    // vertices, match flags and committed positions are kept as they are.
    void WeighRings(const RingTable& rings, const std::vector<int>& vertices,
                    const std::vector<char>& matched);
    // Kept from sweep to sweep: its storage is reused, where fresh memory would cost more than the pass.
    RotationWeights m_rotationWeights;
    // What m_rotationWeights were worked out from: when a later pass asks for the same, they are kept.
    struct WeighedInputs
    {
        const int* rings = nullptr; // the ring table's storage (it never moves)
        std::vector<int> vertices;
        std::vector<char> matched;
        Points positions;
    };
    WeighedInputs m_weighed;
    bool SameWeighedInputs(const RingTable& rings, const std::vector<int>& vertices,
                           const std::vector<char>& matched) const;
    std::vector<std::pair<int, RingTable>> m_ringTables;
    // Whether vertex is one of templateLandmarkVertices (flags made on first use; they never change).
    bool IsTemplateLandmarkVertex(int vertex);
    std::vector<bool> m_landmarkVertexFlags;
    void SampleCorrespondingVertices(unsigned randomSeed);
    LandmarkMatch RateLandmarkMatch(const LandmarkAnchor& anchor, const Toolbox::CPoint<float>& fitted,
                                    int targetVertex, const Toolbox::CPoint<float>& projected, bool facing);
    // The spin images of the template and the target that rate projected landmarks, made on first use.
    std::pair<std::unique_ptr<SpinImageSet>, std::unique_ptr<SpinImageSet>> m_landmarkImages;
    Points AnchorPositions() const;
    void SetAnchorPositions(const CSimplePointSet& positions);
};
