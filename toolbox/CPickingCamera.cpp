#include "toolbox/CPickingCamera.h"

#include "toolbox/CMatrix4x4.h"

#include <cmath>
#include <cstdlib>

namespace
{

// The point that the homogeneous clip-space vector maps to under inverse, divided by its w.
bool MapClipPoint(const CMatrix4x4& inverse, CMatrix4x4::Vector4 v, Toolbox::CPoint<float>& point)
{
    inverse.Transform(v);
    if (v[3] == 0.0)
        return false;
    point = Toolbox::CPoint<float>(static_cast<float>(v[0] / v[3]), static_cast<float>(v[1] / v[3]),
                                   static_cast<float>(v[2] / v[3]));
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// Fraction of the view plane's extent at which pixel index lies among count pixels: 0 at the first,
// 1 at the last, the middle when there is only one.
float PixelFraction(int32_t index, int32_t count)
{
    if (count <= 1)
        return 0.5f;
    return static_cast<float>(index) / static_cast<float>(count - 1);
}

} // namespace

bool CPickingCamera::Compute(const CMatrix4x4& modelView, const CMatrix4x4& projection,
                             const std::array<int32_t, 4>& viewport)
{
    const int32_t width = std::abs(viewport[2]);
    const int32_t height = std::abs(viewport[3]);
    if (width == 0 || height == 0)
        return false;

    CMatrix4x4 inverse;
    CMatrix4x4::Multiply(projection, modelView, inverse);
    if (!inverse.Invert())
        return false;
    Toolbox::CPoint<float> eye;
    Toolbox::CPoint<float> upPoint;
    Toolbox::CPoint<float> farPoint;
    if (!MapClipPoint(inverse, {0.0, 0.0, 1.0, 0.0}, eye) ||
        !MapClipPoint(inverse, {0.0, -1.0, 1.0, 0.0}, upPoint) ||
        !MapClipPoint(inverse, {0.0, 0.0, 1.0, 1.0}, farPoint))
        return false;

    m_eye = eye;
    m_up = upPoint - eye;
    m_up.Normalize();
    m_forward = farPoint - eye;
    m_forward.Normalize();
    m_right = Toolbox::CrossProduct(m_forward, m_up);
    m_right.Normalize();
    m_width = width;
    m_height = height;

    // Turning the unit forward axis about the perpendicular right axis by the half angle gives a point at
    // distance cos(angle) along forward and sin(angle) off it: the plane's distance and half height.
    const float distance = std::cos(kHalfViewAngle);
    const float halfHeight = std::sin(kHalfViewAngle);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    m_planeHeight = 2.0f * halfHeight;
    m_planeWidth = aspect * m_planeHeight;
    const Toolbox::CPoint<float> planeCentre = m_eye + m_forward * distance;
    m_corner = planeCentre - m_up * (m_planeHeight / 2.0f) - m_right * (m_planeWidth / 2.0f);
    return true;
}

void CPickingCamera::GetPixelRay(int32_t column, int32_t row, Toolbox::CRay<float>& ray) const
{
    const float s = PixelFraction(column, m_width);
    const float q = PixelFraction(row, m_height);
    const Toolbox::CPoint<float> target =
        m_corner + m_right * (s * m_planeWidth) + m_up * (q * m_planeHeight);
    Toolbox::CVector<float> direction = target - m_eye;
    direction.Normalize();
    ray = Toolbox::CRay<float>(m_eye, direction);
}
