#include "views/DrawVectorLabel.h"

#include "toolbox/CLabelledVector.h"
#include "views/CTextureFont.h"
#include "toolbox/CMatrix4x4.h"
#include "toolbox/FindOverlappingLabels.h"
#include "toolbox/ComputeViewFrame.h"
#include "toolbox/PlaceLabelBesideArrow.h"
#include "toolbox/gl/RotateGLToVector.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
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

// The current model-view and projection matrices and viewport, as OpenGL holds them.
struct CCurrentTransform
{
    double modelView[16];
    double projection[16];
    int viewport[4];

    CCurrentTransform()
    {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }

    // The point in eye space (homogeneous).
    std::array<double, 4> ToEye(const Toolbox::CPoint<float>& p) const
    {
        std::array<double, 4> eye{};
        for (int r = 0; r < 4; ++r)
            eye[r] = modelView[r] * p.x + modelView[4 + r] * p.y + modelView[8 + r] * p.z + modelView[12 + r];
        return eye;
    }
};

// The height in pixels that a length in the current model-view frame has at point p, as the perspective
// projection shows it; 0 when the point lies at or behind the eye.
float PixelsPerUnitAt(const Toolbox::CPoint<float>& p)
{
    const CCurrentTransform t;
    // The point in eye space, and the model-view's scale (the extent framing scales uniformly).
    const std::array<double, 4> eye = t.ToEye(p);
    double w = 0.0;
    for (int k = 0; k < 4; ++k)
        w += t.projection[4 * k + 3] * eye[k];
    const double scale = std::sqrt(t.modelView[0] * t.modelView[0] + t.modelView[1] * t.modelView[1] +
                                   t.modelView[2] * t.modelView[2]);
    if (!(w > 0.0))
        return 0.0f;
    return static_cast<float>(scale * t.projection[5] * t.viewport[3] / (2.0 * w));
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

// The point in window pixels (x right, y up from the bottom left of the viewport) through the current
// matrices; false when it lies at or behind the eye.
bool ProjectToWindow(const Toolbox::CPoint<float>& p, float window[2])
{
    const CCurrentTransform t;
    const std::array<double, 4> e = t.ToEye(p);
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = t.projection[r] * e[0] + t.projection[4 + r] * e[1] + t.projection[8 + r] * e[2] +
                  t.projection[12 + r] * e[3];
    if (!(clip[3] > 0.0))
        return false;
    window[0] = static_cast<float>(t.viewport[0] + (clip[0] / clip[3] + 1.0) * t.viewport[2] / 2.0);
    window[1] = static_cast<float>(t.viewport[1] + (clip[1] / clip[3] + 1.0) * t.viewport[3] / 2.0);
    return true;
}

// The point moved by reach towards the eye of the current matrices (MoveTowardsEye).
Toolbox::CPoint<float> TowardsEye(const Toolbox::CPoint<float>& p, float reach, float& shrink)
{
    CMatrix4x4 modelView;
    CMatrix4x4 projection;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.GetData());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.GetData());
    return MoveTowardsEye(modelView, projection, p, reach, shrink);
}

// Pixels between the free end of an arrow and its label.
constexpr float kArrowLabelGap = 3.0f;

// Where the text of an arrow's label lies on the screen.
struct CPlacedText
{
    float anchorWindow[2] = {0.0f, 0.0f}; // the anchor in window pixels
    float pixelsPerUnit = 0.0f;           // at the anchor
    CScreenTextBox box;                   // the text's size in pixels
    std::array<float, 2> offset{};        // from the anchor to the left end of the text's baseline
};

// Places the label of an arrow beside the arrow's free end (the anchor) on the side away from the arrow,
// at the given height in model units; false when the anchor lies at or behind the eye or the font has no
// "M".
bool PlaceTextFacingEye(const CLabelledVector& label, const Toolbox::CPoint<float>& anchor, float height,
                        const CTextureFont& font, CPlacedText& placed)
{
    float* anchorWindow = placed.anchorWindow;
    placed.pixelsPerUnit = PixelsPerUnitAt(anchor);
    if (!ProjectToWindow(anchor, anchorWindow) || !(placed.pixelsPerUnit > 0.0f))
        return false;
    float headWindow[2];
    float arrow[2] = {0.0f, 0.0f};
    if (ProjectToWindow(label.position + label.direction, headWindow))
    {
        arrow[0] = headWindow[0] - anchorWindow[0];
        arrow[1] = headWindow[1] - anchorWindow[1];
    }
    int mWidth = 0, width = 0, ascent = 0, descent = 0;
    font.MeasureText("M", mWidth, ascent, descent);
    font.MeasureText(label.label, width, ascent, descent);
    if (mWidth <= 0)
        return false;
    // Model units per font unit (as DrawText scales), then pixels per font unit.
    const float unitsPerFont = static_cast<float>(font.GetSize()) * height / static_cast<float>(mWidth);
    const float pixels = unitsPerFont * placed.pixelsPerUnit;
    placed.box = CScreenTextBox{static_cast<float>(width) * pixels, static_cast<float>(ascent) * pixels,
                                static_cast<float>(descent) * pixels};
    placed.offset = PlaceLabelBesideArrow(arrow[0], arrow[1], placed.box, kArrowLabelGap);
    return true;
}

// The label of an arrow as text facing the eye, upright on the screen, placed by PlaceTextFacingEye.
void DrawLabelFacingEye(const CLabelledVector& label, const Toolbox::CPoint<float>& anchor, float height,
                        const CTextureFont& font)
{
    CPlacedText placed;
    if (!PlaceTextFacingEye(label, anchor, height, font, placed))
        return;
    const CScreenTextBox& box = placed.box;
    const std::array<float, 2>& offset = placed.offset;
    const float pixelsPerUnit = placed.pixelsPerUnit;
    // Brought towards the eye by the text's larger extent, so that the surface the arrow stands off does
    // not cover the letters that reach sideways over it.
    float shrink = 1.0f;
    const Toolbox::CPoint<float> front =
        TowardsEye(anchor, std::max(box.width, box.ascent + box.descent) / pixelsPerUnit, shrink);
    CMatrix4x4 modelView;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.GetData());
    float at[3];
    const double* m = modelView.GetData();
    for (int r = 0; r < 3; ++r)
        at[r] = static_cast<float>(m[r] * front.x + m[4 + r] * front.y + m[8 + r] * front.z + m[12 + r]);
    // The model-view's uniform scale keeps model units for the text in the eye's frame.
    const auto scale = static_cast<float>(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2])) * shrink;
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(at[0], at[1], at[2]);
    glScalef(scale, scale, scale);
    glTranslatef(offset[0] / pixelsPerUnit, offset[1] / pixelsPerUnit, 0.0f);
    font.DrawText(label.label, height, false, false);
    glPopMatrix();
}

} // namespace

bool FindVectorLabelBox(const CLabelledVector& label, float sizeFactor, const CTextureFont& font,
                        CScreenRect& rect)
{
    if (!label.drawArrow)
        return false;
    const Toolbox::CPoint<float> anchor = label.position - 0.1f * label.direction;
    CPlacedText placed;
    if (!PlaceTextFacingEye(label, anchor, LegibleHeight(font, label.size * sizeFactor, anchor), font,
                            placed))
        return false;
    rect.left = placed.anchorWindow[0] + placed.offset[0];
    rect.right = rect.left + placed.box.width;
    rect.bottom = placed.anchorWindow[1] + placed.offset[1] - placed.box.descent;
    rect.top = placed.anchorWindow[1] + placed.offset[1] + placed.box.ascent;
    return true;
}

void DrawVectorLabel(const CLabelledVector& label, float sizeFactor, const CTextureFont& font)
{
    // The opacity is the font's: its texture holds the ink at the opacity it was begun with. Taking the
    // text alpha again here would show a translucent label at the square of its opacity.
    glColor4f(label.textColour[0], label.textColour[1], label.textColour[2], 1.0f);
    Toolbox::CPoint<float> anchor = label.position;
    if (label.drawArrow)
        anchor = anchor - 0.1f * label.direction;
    const float height = LegibleHeight(font, label.size * sizeFactor, anchor);
    // A label on an arrow faces the eye: turned about the arrow it would be seen edge-on wherever the arrow
    // points at the eye, as the short labels standing off a surface seen from the front do.
    if (label.drawArrow)
    {
        DrawLabelFacingEye(label, anchor, height, font);
        return;
    }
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
