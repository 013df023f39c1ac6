/*
 * Finds the eye by undoing the combined OpenGL transform on one homogeneous point.
 */
#include "toolbox/GeometryUtilities.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/CPoint.h"

#include <cmath>

bool TransformPointByMatrices(const CMatrix4x4& modelView, const CMatrix4x4& projection,
                              Toolbox::CPoint<float>& eye)
{
    CMatrix4x4 inverse;
    CMatrix4x4::Multiply(projection, modelView, inverse);
    if (!inverse.Invert())
        return false;
    // A standard perspective projection sends the eye-space origin to a multiple of this vector;
    // the division by w removes the factor.
    CMatrix4x4::Vector4 v{0.0, 0.0, 1.0, 0.0};
    inverse.Transform(v);
    if (v[3] == 0.0)
        return false;
    const Toolbox::CPoint<float> result(static_cast<float>(v[0] / v[3]), static_cast<float>(v[1] / v[3]),
                                        static_cast<float>(v[2] / v[3]));
    // A tiny w can push the quotients out of float range, so they are tested before eye is
    // written.
    if (!std::isfinite(result.x) || !std::isfinite(result.y) || !std::isfinite(result.z))
        return false;
    eye = result;
    return true;
}
