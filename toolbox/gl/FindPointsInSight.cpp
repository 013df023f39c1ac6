/*
 * Tests points against the depth buffer of what has been drawn. The matrices and viewport are read
 * once; each point is then projected to the window, and a block of depths around its pixel is
 * compared with the depth of the same point moved towards the eye. The drawing must therefore be
 * finished, and its matrices still current, when the test runs.
 */
#include "toolbox/gl/FindPointsInSight.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/ComputeViewFrame.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// The current matrices and viewport, and the mapping of model points to the window.
struct CCurrentView
{
    CMatrix4x4 modelView;
    CMatrix4x4 projection;
    int viewport[4];

    CCurrentView()
    {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView.GetData());
        glGetDoublev(GL_PROJECTION_MATRIX, projection.GetData());
        glGetIntegerv(GL_VIEWPORT, viewport);
    }

    // Window x, y and depth (0 near, 1 far), and the clip-space w; false at or behind the eye.
    bool ToWindow(const Toolbox::CPoint<float>& p, std::array<double, 3>& window, double& w) const
    {
        const double* m = modelView.GetData();
        const double* q = projection.GetData();
        double eye[4];
        for (int r = 0; r < 4; ++r)
            eye[r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = q[r] * eye[0] + q[4 + r] * eye[1] + q[8 + r] * eye[2] + q[12 + r] * eye[3];
        // Written as a negation so that a NaN w is rejected too, before the divisions below.
        if (!(clip[3] > 0.0))
            return false;
        w = clip[3];
        // Maps -1 to 1 onto the viewport: with an origin of 0 and a width of 800, 0.5 lands at
        // 600.
        window[0] = viewport[0] + (clip[0] / clip[3] + 1.0) * viewport[2] / 2.0;
        window[1] = viewport[1] + (clip[1] / clip[3] + 1.0) * viewport[3] / 2.0;
        window[2] = (clip[2] / clip[3] + 1.0) / 2.0;
        return true;
    }

    // The model-view's uniform scale: model units to eye units.
    double Scale() const
    {
        // The length of the first matrix column, which stands for all three axes only while the
        // scale is uniform.
        const double* m = modelView.GetData();
        return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    }
};

// Also fixes the size of the depth block: at most 33 x 33 values.
constexpr int kLargestSearch = 16;

bool IsInSight(const CCurrentView& view, const Toolbox::CPoint<float>& p, float reach)
{
    std::array<double, 3> at{};
    double w = 0.0;
    if (!view.ToWindow(p, at, w) || at[2] < 0.0 || at[2] > 1.0)
        return false;
    const int* vp = view.viewport;
    // The far edges are excluded, so the point's own pixel lies in the viewport and the block read
    // below is never empty.
    if (at[0] < vp[0] || at[1] < vp[1] || at[0] >= vp[0] + vp[2] || at[1] >= vp[1] + vp[3])
        return false;
    float shrink = 1.0f;
    std::array<double, 3> front{};
    double frontW = 0.0;
    if (!view.ToWindow(MoveTowardsEye(view.modelView, view.projection, p, reach, shrink), front, frontW))
        return false;
    // The reach's size on the screen at the point.
    const double pixels = reach * view.Scale() * view.projection.GetData()[5] * vp[3] / (2.0 * w);
    // A reach of 2.3 pixels searches 3, and one of 40 is cut to 16. A size that is not finite
    // counts as 1, since it cannot be converted to int.
    const int radius =
        std::clamp(static_cast<int>(std::ceil(std::isfinite(pixels) ? pixels : 1.0)), 1, kLargestSearch);
    // The block is clipped to the viewport: at x 2 with radius 3 and a viewport from 0, columns 0
    // to 5 are read.
    const int x0 = std::max(vp[0], static_cast<int>(at[0]) - radius);
    const int y0 = std::max(vp[1], static_cast<int>(at[1]) - radius);
    const int x1 = std::min(vp[0] + vp[2] - 1, static_cast<int>(at[0]) + radius);
    const int y1 = std::min(vp[1] + vp[3] - 1, static_cast<int>(at[1]) + radius);
    std::array<float, (2 * kLargestSearch + 1) * (2 * kLargestSearch + 1)> depths{};
    glReadPixels(x0, y0, x1 - x0 + 1, y1 - y0 + 1, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    // Only the part that was read is searched; the rest of the array still holds its initial
    // zeros.
    const auto end = depths.begin() + (x1 - x0 + 1) * (y1 - y0 + 1);
    // Depth grows away from the eye, so a single pixel at or beyond the moved point is enough.
    return std::any_of(depths.begin(), end, [&front](float depth) { return depth >= front[2]; });
}

} // namespace

std::vector<bool> FindPointsInSight(const std::vector<Toolbox::CPoint<float>>& points, float reach)
{
    std::vector<bool> inSight(points.size(), false);
    if (points.empty())
        return inSight;
    const CCurrentView view;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows must arrive without gaps, because the depths are searched as one run; another row
    // length or skip could also write past the array.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    for (std::size_t i = 0; i < points.size(); ++i)
        inSight[i] = IsInSight(view, points[i], std::max(0.0f, reach));
    glPopClientAttrib();
    return inSight;
}
