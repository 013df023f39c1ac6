#include "morphometrics/UniaxialStretch.h"

#include "morphometrics/CMatrix3x3.h"
#include "morphometrics/SingularValueDecomposition.h"
#include "toolbox/MathMatrixBase.h"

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

double UniaxialStretchFactor(const MathMatrixBase<float>& m)
{
    double s[3];
    if (!SingularValues3x3(m, s) || !(s[2] > 0))
        return 0;
    // Along the axis the stretch is s^(2/3), across it s^(-1/3): the value apart from the pair is the
    // largest for a stretch, the smallest for a shrink, and its ratio to the middle one is s.
    const double largest = s[0];
    const double middle = s[1];
    const double smallest = s[2];
    return largest / middle >= middle / smallest ? largest / middle : smallest / middle;
}
