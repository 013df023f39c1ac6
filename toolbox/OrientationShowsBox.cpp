#include "toolbox/OrientationShowsBox.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/CViewOrientation.h"

#include <cmath>

namespace
{

CMatrix4x4 ToMatrix(const std::array<float, 16>& values)
{
    std::array<double, 16> entries{};
    for (std::size_t i = 0; i < 16; ++i)
        entries[i] = values[i];
    return CMatrix4x4(entries);
}

bool InsideBox(const CMatrix4x4::Vector4& p, const std::array<float, 6>& box)
{
    return p[0] > box[0] && p[0] < box[1] && p[1] > box[2] && p[1] < box[3] && p[2] > box[4] && p[2] < box[5];
}

// Whether the point in clip coordinates lies inside the view volume.
bool InsideVolume(const CMatrix4x4::Vector4& c)
{
    const double w = c[3];
    return w > 0.0 && std::abs(c[0]) <= w && std::abs(c[1]) <= w && std::abs(c[2]) <= w;
}

} // namespace

bool OrientationShowsBox(const CViewOrientation& orientation, const std::array<float, 6>& box)
{
    CMatrix4x4 toClip;
    CMatrix4x4::Multiply(ToMatrix(orientation.projection), ToMatrix(orientation.modelView), toClip);
    CMatrix4x4 toModel = toClip;
    if (!toModel.Invert())
        return false;
    // The eye of a perspective view is the one point that clip space sends to (0, 0, z, 0); for an
    // orthographic view that point lies at infinity (w = 0).
    CMatrix4x4::Vector4 eye = {0.0, 0.0, 1.0, 0.0};
    toModel.Transform(eye);
    if (std::abs(eye[3]) > 1e-12 &&
        InsideBox({eye[0] / eye[3], eye[1] / eye[3], eye[2] / eye[3], 1.0}, box))
        return false;
    for (int corner = 0; corner <= 8; ++corner)
    {
        CMatrix4x4::Vector4 p =
            corner == 8 ? CMatrix4x4::Vector4{(box[0] + box[1]) / 2.0, (box[2] + box[3]) / 2.0,
                                              (box[4] + box[5]) / 2.0, 1.0}
                        : CMatrix4x4::Vector4{box[(corner & 1) ? 1 : 0], box[(corner & 2) ? 3 : 2],
                                              box[(corner & 4) ? 5 : 4], 1.0};
        toClip.Transform(p);
        if (InsideVolume(p))
            return true;
    }
    return false;
}
