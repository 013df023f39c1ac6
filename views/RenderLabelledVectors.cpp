#include "views/RenderLabelledVectors.h"

#include "toolbox/CLabelledVector.h"
#include "views/CTextureFont.h"
#include "views/DrawVectorLabel.h"
#include "views/OrderLabelledVectors.h"
#include "toolbox/CMatrix4x4.h"
#include "toolbox/GeometryUtilities.h"
#include "toolbox/gl/DrawArrow.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

namespace
{

void DrawArrows(const std::vector<CLabelledVector>& labels, float sizeFactor, bool wireframe)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    glEnable(GL_LIGHTING);
    for (const CLabelledVector& label : labels)
    {
        if (!label.drawArrow)
            continue;
        SetMaterial(label.arrowColour[0], label.arrowColour[1], label.arrowColour[2], label.arrowAlpha, 0.2f,
                    50.0f);
        const float width = sizeFactor * label.size * 0.5f;
        glPushMatrix();
        glTranslated(label.position.x, label.position.y, label.position.z);
        Toolbox::DrawArrow(label.direction, width);
        glPopMatrix();
    }
    glPopAttrib();
}

Toolbox::CPoint<float> CurrentEye()
{
    CMatrix4x4 modelView;
    CMatrix4x4 projection;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.GetData());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.GetData());
    Toolbox::CPoint<float> eye;
    TransformPointByMatrices(modelView, projection, eye);
    return eye;
}

// The label's text as its sight asks, between the font's Begin and End.
void DrawLabelText(const CLabelledVector& label, ELabelSight sight, float sizeFactor,
                   const CTextureFont& font)
{
    if (sight == ELabelSight::Hidden)
        return;
    glPushAttrib(GL_ENABLE_BIT);
    if (sight == ELabelSight::Whole)
        glDisable(GL_DEPTH_TEST);
    DrawVectorLabel(label, sizeFactor, font);
    glPopAttrib();
}

} // namespace

void RenderLabelledVectors(const std::vector<CLabelledVector>& labels, float sizeFactor, CTextureFont& font,
                           bool wireframe, const std::vector<ELabelSight>& sight)
{
    DrawArrows(labels, sizeFactor, wireframe);

    auto sightOf = [&sight](int index)
    { return index < static_cast<int>(sight.size()) ? sight[index] : ELabelSight::DepthTested; };
    const CLabelDrawingOrder order = OrderLabelledVectors(labels, CurrentEye());
    font.Begin(1.0f);
    for (int index : order.opaque)
        DrawLabelText(labels[index], sightOf(index), sizeFactor, font);
    font.End();
    for (int index : order.translucent)
    {
        if (sightOf(index) == ELabelSight::Hidden)
            continue;
        font.Begin(labels[index].textAlpha);
        DrawLabelText(labels[index], sightOf(index), sizeFactor, font);
        font.End();
    }
}
