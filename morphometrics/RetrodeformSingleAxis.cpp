#include "morphometrics/RetrodeformSingleAxis.h"

#include "morphometrics/AssessRetrodeformationPairs.h"
#include "morphometrics/CMatrix3x3.h"
#include "morphometrics/CPointPairList.h"
#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/CStretchPlane.h"
#include "morphometrics/UniaxialStretch.h"

#include <cmath>

namespace
{

CVector3d ToDouble(const Toolbox::CPoint<float>& p)
{
    return CVector3d(p.x, p.y, p.z);
}

} // namespace

bool RetrodeformSingleAxis(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome)
{
    const CSimplePointSet& points = request.points;
    if (!CheckRetrodeformationPairs(points, outcome))
        return false;
    CPointPairList pairs;
    for (int k = 0; k + 1 < points.GetCount(); k += 2)
        if (!points.IsMissing(k) && !points.IsMissing(k + 1))
            pairs.Add(CPointPair(ToDouble(*points.GetPoint(k)), ToDouble(*points.GetPoint(k + 1))));
    if (pairs.Count() == 0)
        return outcome.Fail("Retrodeformation needs at least one complete dimension pair.");
    pairs.Translate(CVector3d(request.centreVertex[0], request.centreVertex[1], request.centreVertex[2]));

    CMatrix3x3 selfSum;
    CMatrix3x3 crossSum;
    pairs.SumOfSelfOuterProducts(selfSum);
    pairs.SumOfCrossOuterProducts(crossSum);
    CStretchPlane plane;
    if (!plane.Compute(selfSum, crossSum))
        return outcome.Fail("The chosen dimensions do not determine a stretch plane: choose dimensions that "
                            "are not all alike in direction and length.");
    const double angle = plane.BestAngle();
    const double factor = plane.StretchFactor(angle);
    CVector3d direction;
    plane.Direction(direction, angle);
    CMatrix3x3 stretch;
    UniaxialStretch(stretch, direction, factor);
    if (!(factor > 0) || !stretch.IsFinite())
        return outcome.Fail("The single-axis stretch of the chosen dimensions is not finite.");

    MathMatrixBase<float> result(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.SetValue(r, c, static_cast<float>(stretch.At(r, c)));
    outcome.matrix = result;
    return true;
}
