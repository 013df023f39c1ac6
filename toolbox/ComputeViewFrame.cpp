/*
 * Derives the eye's position and directions from the matrices by mapping fixed clip-space vectors
 * back through the inverse of the combined matrix. MapFromEye does this for both the up and the
 * forward vector, and ComputeViewFrame joins them with the eye into a normalised frame. Results go
 * through local variables, so a failure part way leaves the caller's values alone.
 */
#include "toolbox/ComputeViewFrame.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/GeometryUtilities.h"

#include <algorithm>
#include <cmath>

namespace
{

// The clip-space vector mapped into model coordinates, minus the eye.
bool MapFromEye(const CMatrix4x4& modelView, const CMatrix4x4& projection, CMatrix4x4::Vector4 clip,
                Toolbox::CVector<float>& result)
{
    Toolbox::CPoint<float> eye;
    if (!TransformPointByMatrices(modelView, projection, eye))
        return false;
    CMatrix4x4 inverse;
    CMatrix4x4::Multiply(projection, modelView, inverse);
    if (!inverse.Invert())
        return false;
    inverse.Transform(clip);
    // A mapped w of 0 means a point at infinity, which has no position to subtract the eye from.
    if (clip[3] == 0.0)
        return false;
    const Toolbox::CPoint<float> mapped(static_cast<float>(clip[0] / clip[3]),
                                        static_cast<float>(clip[1] / clip[3]),
                                        static_cast<float>(clip[2] / clip[3]));
    const Toolbox::CVector<float> difference = mapped - eye;
    // Narrowing to float can overflow even when the double result is finite, so the test comes
    // after the conversion.
    if (!std::isfinite(difference.x) || !std::isfinite(difference.y) || !std::isfinite(difference.z))
        return false;
    result = difference;
    return true;
}

} // namespace

bool ComputeViewUp(const CMatrix4x4& modelView, const CMatrix4x4& projection, Toolbox::CVector<float>& up)
{
    // Under a standard perspective the inverse gives this vector a negative y and a negative w, so
    // the division by w turns it into a vector along positive y in eye space.
    return MapFromEye(modelView, projection, {0.0, -1.0, 1.0, 0.0}, up);
}

bool ComputeViewForward(const CMatrix4x4& modelView, const CMatrix4x4& projection,
                        Toolbox::CVector<float>& forward)
{
    return MapFromEye(modelView, projection, {0.0, 0.0, 1.0, 1.0}, forward);
}

bool ComputeViewFrame(const CMatrix4x4& modelView, const CMatrix4x4& projection, Toolbox::CPoint<float>& eye,
                      Toolbox::CVector<float>& right, Toolbox::CVector<float>& up,
                      Toolbox::CVector<float>& forward)
{
    Toolbox::CPoint<float> e;
    Toolbox::CVector<float> u;
    Toolbox::CVector<float> f;
    if (!TransformPointByMatrices(modelView, projection, e) || !ComputeViewUp(modelView, projection, u) ||
        !ComputeViewForward(modelView, projection, f))
        return false;
    u.Normalize();
    f.Normalize();
    // The order of the factors fixes the side: forward (0, 0, -1) and up (0, 1, 0) give right (1,
    // 0, 0).
    Toolbox::CVector<float> r = Toolbox::CrossProduct(f, u);
    r.Normalize();
    eye = e;
    right = r;
    up = u;
    forward = f;
    return true;
}

Toolbox::CPoint<float> MoveTowardsEye(const CMatrix4x4& modelView, const CMatrix4x4& projection,
                                      const Toolbox::CPoint<float>& p, float reach, float& shrink)
{
    shrink = 1.0f;
    Toolbox::CPoint<float> eye;
    Toolbox::CVector<float> forward;
    if (TransformPointByMatrices(modelView, projection, eye))
    {
        const Toolbox::CVector<float> towardsEye = eye - p;
        const float distance = towardsEye.Length();
        // The negated test also catches a distance that is not a number; at distance 0 there is no
        // direction to move in.
        if (!(distance > 0.0f))
            return p;
        const float pull = std::min(reach, 0.5f * distance);
        // Size on the screen goes with length over distance. At distance 10, reach 2 gives shrink
        // 0.8; reach 8 is cut to a pull of 5 and gives 0.5.
        shrink = (distance - pull) / distance;
        return p + towardsEye * (pull / distance);
    }
    if (ComputeViewForward(modelView, projection, forward) && forward.Length() > 0.0f)
        return p - forward * (reach / forward.Length());
    return p;
}
