#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CRay.h"
#include "toolbox/CVector.h"

#include <array>
#include <cstdint>

class CMatrix4x4;

// The eye's frame and view plane of a 3-D view, from which the ray through a pixel is formed. The view
// angle is the fixed 45 degrees of the program's perspective views; the projection matrix enters only
// through the eye and the axes, so zooming (a translation in the projection) moves the eye.
class CPickingCamera
{
public:
    // Half of the vertical view angle of the program's perspective views: 22.5 degrees in radians.
    static constexpr float kHalfViewAngle = 0.3926991f;

    // Derives the camera from a view's matrices and viewport (as glGetDoublev and glGetIntegerv give them).
    // The eye is the point that clip-space (0, 0, 1, 0) maps to under the inverse of projection *
    // modelView, up that of (0, -1, 1, 0) and forward that of (0, 0, 1, 1), each minus the eye and
    // normalised; right = forward x up, normalised. The view plane lies along forward with the height of
    // the view angle and the viewport's aspect.
    // In:  modelView, projection - column order; viewport - x, y, width, height (signs of width and height
    //      are ignored).
    // Returns false, leaving the camera unchanged, when the viewport has no pixel or projection * modelView
    // cannot be inverted.
    bool Compute(const CMatrix4x4& modelView, const CMatrix4x4& projection,
                 const std::array<int32_t, 4>& viewport);

    // The ray from the eye through a pixel. Column 0 aims at the left edge of the view plane and column
    // width - 1 at the right edge; row 0 (the bottom row) at the bottom edge and row height - 1 at the top.
    // A viewport one pixel wide (high) aims its only column (row) at the centre. Pixels outside the
    // viewport give rays beyond its edges.
    // In:  column from the viewport's left, row from its bottom; the camera must have been computed.
    // Out: ray - origin at the eye, unit direction.
    void GetPixelRay(int32_t column, int32_t row, Toolbox::CRay<float>& ray) const;

    // The camera frame of the last successful Compute: the eye in model coordinates and the unit right, up
    // and forward axes of the view.
    const Toolbox::CPoint<float>& GetEye() const { return m_eye; }
    const Toolbox::CVector<float>& GetRight() const { return m_right; }
    const Toolbox::CVector<float>& GetUp() const { return m_up; }
    const Toolbox::CVector<float>& GetForward() const { return m_forward; }

private:
    Toolbox::CPoint<float> m_eye;
    Toolbox::CVector<float> m_right;
    Toolbox::CVector<float> m_up;
    Toolbox::CVector<float> m_forward;
    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_planeWidth = 0.0f;
    float m_planeHeight = 0.0f;
    // Lower-left corner of the view plane.
    Toolbox::CPoint<float> m_corner;
};
