#pragma once

#include "landmarks/CLandmarkCombineInput.h"
#include "toolbox/CHornAlignment.h"
#include "toolbox/CPoint.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CThinPlateSpline.h"

class CLandmarkData;

// The morph of specimen A into specimen B as pane C shows it. Align brings both specimens into one
// frame once per pair: each corresponding landmark set is scaled about its centroid to the larger of the
// two spreads, then A is fitted rigidly onto B (B stays where it is). Warp then computes, for a morph
// position t, the morph points (1 - t) aligned A + t B and carries each aligned surface onto them with a
// thin-plate spline (kernel |r|), reporting the two bending energies. Without landmarks the two surfaces
// are only moved so that their half-size vectors meet, and are not warped.
class CAToBMorph
{
public:
    enum class Status
    {
        Ok,
        CountsDiffer, // the corresponding sets of A and B differ in size
        TooFewPoints, // fewer than four corresponding points
        FitFailed     // a spline could not be fitted (e.g. coplanar landmarks): shown unwarped
    };

    // The message shown for status; empty for Ok.
    static const char* GetMessage(Status status);

    // Aligns the pair.
    // In:  verticesA, verticesB - the specimens' vertices (a mesh view serves);
    //      landmarksA, landmarksB - their corresponding points, index by index; both empty for a pair
    //      without landmarks;
    //      halfSizeA, halfSizeB - half of each specimen's bounding-box size per axis.
    // Returns CountsDiffer or TooFewPoints, changing nothing, when the landmark sets cannot be used.
    Status Align(const CSimplePointSet& verticesA, const CSimplePointSet& verticesB,
                 const CSimplePointSet& landmarksA, const CSimplePointSet& landmarksB,
                 const Toolbox::CPoint<float>& halfSizeA, const Toolbox::CPoint<float>& halfSizeB);

    // The red and blue vertex positions at morph position t in 0..1 (after Align). A thin-plate spline is
    // linear in its targets and the targets move linearly with t, so the first warp after Align fits both
    // specimens' warps onto the targets at t = 0 and t = 1 once; every position then blends the two end
    // warps vertex by vertex, and the energies follow their quadratic form in t.
    // In:  noWarp - show the aligned surfaces unwarped.
    // Out: pointsA, pointsB - replaced; aligned vertices when unwarped.
    // Returns FitFailed when a spline cannot be fitted (the surfaces are then unwarped, energies 0).
    Status Warp(float t, bool noWarp, CSimplePointSet& pointsA, CSimplePointSet& pointsB);

    // The landmark blend input for CLandmarkData::CombineFrom at t, with this morph's scales, centres
    // and alignments (B's alignment is the identity whenever landmarks were aligned).
    CLandmarkCombineInput GetCombineInput(const CLandmarkData& a, const CLandmarkData& b, float t) const;

    bool HasLandmarks() const { return m_landmarksB.GetCount() > 0; }
    const CHornAlignment& GetAlignmentA() const { return m_alignmentA; }
    const CHornAlignment& GetAlignmentB() const { return m_alignmentB; }
    float GetScaleA() const { return m_scaleA; }
    float GetScaleB() const { return m_scaleB; }
    const CSimplePointSet& GetAlignedLandmarksA() const { return m_landmarksA; }
    const CSimplePointSet& GetLandmarksB() const { return m_landmarksB; }
    const CSimplePointSet& GetAlignedVerticesA() const { return m_verticesA; }
    const CSimplePointSet& GetAlignedVerticesB() const { return m_verticesB; }
    const CSimplePointSet& GetMorphPoints() const { return m_morphPoints; }
    float GetRedEnergy() const { return m_redEnergy; }
    float GetBlueEnergy() const { return m_blueEnergy; }

private:
    void AlignWithoutLandmarks(const CSimplePointSet& verticesA, const CSimplePointSet& verticesB,
                               const Toolbox::CPoint<float>& halfSizeA,
                               const Toolbox::CPoint<float>& halfSizeB);
    void AlignLandmarks(const CSimplePointSet& verticesA, const CSimplePointSet& verticesB,
                        const CSimplePointSet& landmarksA, const CSimplePointSet& landmarksB);

    CHornAlignment m_alignmentA;
    CHornAlignment m_alignmentB;
    float m_scaleA = 1;
    float m_scaleB = 1;
    Toolbox::CPoint<float> m_centreA;
    Toolbox::CPoint<float> m_centreB;
    CSimplePointSet m_landmarksA; // A's corresponding points, scaled and aligned
    CSimplePointSet m_landmarksB; // B's, scaled
    CSimplePointSet m_verticesA;
    CSimplePointSet m_verticesB;
    CSimplePointSet m_morphPoints;
    // One specimen's warps onto the targets at both ends and the terms of its bending energy
    // E(t) = (1 - t)^2 e0 + t^2 e1 + 2 t (1 - t) cross.
    struct CEndWarps
    {
        CSimplePointSet start;
        CSimplePointSet end;
        float e0 = 0;
        float e1 = 0;
        float cross = 0;
    };
    // Fits ends for source's landmarks onto targets0 and targets1 and warps vertices; false when a fit fails.
    static bool FitEnds(const CSimplePointSet& source, const CSimplePointSet& vertices,
                        const CSimplePointSet& targets0, const CSimplePointSet& targets1, CEndWarps& ends);
    // Fits both specimens' end warps once per Align; false when a fit failed.
    bool PrepareEnds();

    CEndWarps m_endsA;
    CEndWarps m_endsB;
    bool m_endsPrepared = false;
    bool m_endsFailed = false;
    float m_redEnergy = 0;
    float m_blueEnergy = 0;
};
