#pragma once

#include "landmarks/COneWayCurveCorrespondence.h"
#include "toolbox/CSimplePointSet.h"

#include <vector>

namespace CMeshBlend
{
class CMeshData;
}

// The two point lists of a specimen pair that correspond one to one (point k of A and point k of B stand
// for the same place), built from the active correspondence of A's landmarks: paired single points give
// one point each; paired curves and patches give their semi-landmarks, sampled on each specimen's surface
// with A's counts and orientation. Samples on landmark points owned by other primitives are left out
// unless noSharedFlags.
//
// First flag of a point: missing and not selected (a curve or patch sample: the primitive's zero flag);
// second flag: missing symmetry.
//
// A build is kept until the inputs change: the specimens, their landmark revisions, the active pairs or
// noSharedFlags. The landmarks' modified flags are neither read nor cleared (the semi-landmark worker
// clears them after every edit).
class CCorrespondingPoints
{
public:
    // Rebuilds both lists when the inputs differ from the last build.
    // Returns true when it rebuilt.
    bool Build(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b, bool noSharedFlags);
    // Forgets the last build, so the next Build rebuilds.
    void Invalidate() { m_built = false; }

    const CSimplePointSet& GetA() const { return m_pointsA; }
    const CSimplePointSet& GetB() const { return m_pointsB; }

private:
    struct CKey
    {
        const CMeshBlend::CMeshData* a = nullptr;
        const CMeshBlend::CMeshData* b = nullptr;
        int revisionA = 0;
        int revisionB = 0;
        bool noSharedFlags = false;
        std::vector<COneWayCurveCorrespondence::CPairing> singles;
        std::vector<COneWayCurveCorrespondence::CCurvePairing> curves;
        std::vector<COneWayCurveCorrespondence::CPatchPairing> patches;
        bool operator==(const CKey& other) const;
    };

    static CKey MakeKey(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b, bool noSharedFlags);
    void AddSinglePoints(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b);
    void AddCurves(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b);
    void AddPatches(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b);

    CSimplePointSet m_pointsA;
    CSimplePointSet m_pointsB;
    CKey m_key;
    bool m_built = false;
};
