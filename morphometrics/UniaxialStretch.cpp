#include "morphometrics/UniaxialStretch.h"

#include "morphometrics/CMatrix3x3.h"

#include <cmath>

CMatrix3x3& UniaxialStretch(CMatrix3x3& out, const CVector3d& d, double s)
{
    CMatrix3x3 outer;
    d.Outer(outer, d).Scale(outer, s - 1);
    CMatrix3x3 identity;
    identity.SetIdentity();
    identity.AddInPlace(outer);
    return identity.Divide(out, std::pow(s, 0.3333333333333333));
}
