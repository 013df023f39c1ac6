/*
 * Sets up one specimen's working copies and carries them through its current fit. Tips move as
 * points beside their landmarks, so aligned tip minus aligned landmark still gives the turned
 * normal.
 */
#include "morphometrics/CSpecimenAlignment.h"

#include "morphometrics/CSpecimenPoints.h"

CSpecimenAlignment::CSpecimenAlignment(const CMeshBlend::CMeshData& specimen_, const CSpecimenPoints& points_,
                                       const CSimplePointSet& meshVertices_, bool slide)
    : specimen(&specimen_), points(&points_), meshVertices(&meshVertices_), source(points_.Points)
{
    if (!slide)
        return;
    tips = source;
    // A landmark without a normal keeps its tip on itself.
    for (int i = 0; i < tips.GetCount() && i < points_.Normals.GetCount(); ++i)
    {
        const Toolbox::CPoint<float>& n = *points_.Normals.GetPoint(i);
        *tips.GetPoint(i) += Toolbox::CVector<float>(n.x, n.y, n.z);
    }
}

void CSpecimenAlignment::AlignLandmarks(bool slide)
{
    aligned.Clear();
    fit.Transform(source, aligned);
    if (slide)
    {
        alignedTips.Clear();
        fit.Transform(tips, alignedTips);
    }
}
