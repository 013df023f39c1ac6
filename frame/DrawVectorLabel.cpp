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

} // namespace

void DrawVectorLabel(const CLabelledVector& label, float sizeFactor, const CTextureFont& font)
{
    glColor4f(label.textColour[0], label.textColour[1], label.textColour[2], label.textAlpha);
    glPushMatrix();
    Toolbox::CPoint<float> anchor = label.position;
    if (label.drawArrow)
        anchor = anchor - 0.1f * label.direction;
    glTranslatef(anchor.x, anchor.y, anchor.z);
    Toolbox::RotateGLToVector(-label.direction);
    glRotatef(TurnTowardsEye(), 1.0f, 0.0f, 0.0f);
    Toolbox::CVector<float> up;
    Toolbox::CVector<float> forward;
    const bool mirrored = CurrentViewFrame(up, forward) && forward.z / forward.SquaredLength() > 0.0f;
    font.DrawText(label.label, label.size * sizeFactor, mirrored, label.centred);
    glPopMatrix();
}
