#include "frame/DrawVectorLabel.h"

#include "frame/CLabelledVector.h"
#include "frame/CTextureFont.h"
#include "toolbox/CMatrix4x4.h"
#include "toolbox/ComputeViewFrame.h"
#include "toolbox/gl/RotateGLToVector.h"

#include <GL/gl.h>

#include <cmath>

namespace
{

// The eye's up and forward vectors in the current model-view frame; false when the matrices are singular.
bool CurrentViewFrame(Toolbox::CVector<float>& up, Toolbox::CVector<float>& forward)
{
    CMatrix4x4 modelView;
    CMatrix4x4 projection;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.GetData());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.GetData());
    Toolbox::CPoint<float> eye;
    Toolbox::CVector<float> right;
    return ComputeViewFrame(modelView, projection, eye, right, up, forward);
}

// The angle in degrees that turns the text about its own line (the x axis) to face the eye.
float TurnTowardsEye()
{
    Toolbox::CVector<float> up;
    Toolbox::CVector<float> forward;
    if (!CurrentViewFrame(up, forward))
        return 0.0f;
    const float v = forward.y / forward.SquaredLength();
    const float c = up.y / up.SquaredLength();
    const Toolbox::CVector<float> q = c * up + v * forward;
    const float a = std::acos(q.CosAngle(up));
    const float l = forward.z / forward.SquaredLength();
    static constexpr float kSigns[8] = {-1, 1, 1, -1, 1, -1, -1, 1};
    const float s = kSigns[4 * (l <= 0) + 2 * (c <= 0) + (v <= 0)];
    const float degrees = a * s * 360.0f / 6.28f;
    return std::isfinite(degrees) ? degrees : 0.0f;
}

// The height in pixels that a length in the current model-view frame has at point p, as the perspective
// projection shows it; 0 when the point lies at or behind the eye.
float PixelsPerUnitAt(const Toolbox::CPoint<float>& p)
{
    double modelView[16];
    double projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The point in eye space, and the model-view's scale (the extent framing scales uniformly).
    double eye[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = modelView[r] * p.x + modelView[4 + r] * p.y + modelView[8 + r] * p.z + modelView[12 + r];
    double w = 0.0;
    for (int k = 0; k < 4; ++k)
        w += projection[4 * k + 3] * eye[k];
    const double scale =
        std::sqrt(modelView[0] * modelView[0] + modelView[1] * modelView[1] + modelView[2] * modelView[2]);
    if (!(w > 0.0))
        return 0.0f;
    return static_cast<float>(scale * projection[5] * viewport[3] / (2.0 * w));
}

// Labels are never drawn smaller than this many pixels from the top of the tallest letter to the bottom
// of the lowest, so that they stay legible on small panes and large specimens.
constexpr float kMinimumLabelPixels = 12.0f;

// The label height (label.size x sizeFactor), raised so that the text is at least kMinimumLabelPixels
// high on the screen at the anchor.
float LegibleHeight(const CTextureFont& font, float height, const Toolbox::CPoint<float>& anchor)
{
    int mWidth = 0, ascent = 0, descent = 0;
    font.MeasureText("M", mWidth, ascent, descent);
    if (mWidth <= 0 || ascent + descent <= 0 || !(height > 0.0f))
        return height;
    // The font scales a font pixel to size x height / (width of "M") units.
    const float units = static_cast<float>(font.GetSize()) * height / static_cast<float>(mWidth) *
                        static_cast<float>(ascent + descent);
    const float pixels = units * PixelsPerUnitAt(anchor);
    if (!(pixels > 0.0f) || pixels >= kMinimumLabelPixels)
        return height;
    return height * kMinimumLabelPixels / pixels;
}

} // namespace

void DrawVectorLabel(const CLabelledVector& label, float sizeFactor, const CTextureFont& font)
{
    glColor4f(label.textColour[0], label.textColour[1], label.textColour[2], label.textAlpha);
    Toolbox::CPoint<float> anchor = label.position;
    if (label.drawArrow)
        anchor = anchor - 0.1f * label.direction;
    // Labels on arrows run along the arrow and are seen edge-on where it points at the eye: only the free
    // labels (dimensions) are raised to the legible size.
    const float height =
        label.drawArrow ? label.size * sizeFactor : LegibleHeight(font, label.size * sizeFactor, anchor);
    glPushMatrix();
    glTranslatef(anchor.x, anchor.y, anchor.z);
    Toolbox::RotateGLToVector(-label.direction);
    glRotatef(TurnTowardsEye(), 1.0f, 0.0f, 0.0f);
    Toolbox::CVector<float> up;
    Toolbox::CVector<float> forward;
    const bool mirrored = CurrentViewFrame(up, forward) && forward.z / forward.SquaredLength() > 0.0f;
    font.DrawText(label.label, height, mirrored, label.centred);
    glPopMatrix();
}
