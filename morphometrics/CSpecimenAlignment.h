#pragma once

#include "toolbox/CHornAlignment.h"
#include "toolbox/CPoint.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CVector.h"

#include <vector>

class CSpecimenPoints;
namespace CMeshBlend
{
class CMeshData;
}

// The working state of one specimen during one alignment run: its source landmarks (which sliding may
// replace), their aligned copy, the rigid fit onto the optimum, the aligned vertices and, when sliding, the
// normal tips, the aligned slide curves, the normals in the aligned frame and the step factor.
class CSpecimenAlignment
{
public:
    // Borrows the specimen, its record entry and its vertex copy (all must outlive this state); copies the
    // landmark points into source. With slide, the tips are each landmark plus its normal (flags kept).
    CSpecimenAlignment(const CMeshBlend::CMeshData& specimen, const CSpecimenPoints& points,
                       const CSimplePointSet& meshVertices, bool slide);

    const CMeshBlend::CMeshData* specimen;
    const CSpecimenPoints* points;
    const CSimplePointSet* meshVertices;
    CSimplePointSet source;
    CSimplePointSet aligned;
    CHornAlignment fit;
    CSimplePointSet vertices;
    // Sliding only.
    CSimplePointSet tips;
    CSimplePointSet alignedTips;
    std::vector<std::vector<Toolbox::CPoint<float>>> alignedCurves;
    std::vector<Toolbox::CVector<float>> normals;
    float stepFactor = 0.5f;

    // aligned := fit(source) (a fresh set, so no flag of an earlier pass stays); with slide also the tips.
    void AlignLandmarks(bool slide);
};
