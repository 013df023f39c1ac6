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

} // namespace

void RenderLabelledVectors(const std::vector<CLabelledVector>& labels, float sizeFactor, CTextureFont& font,
                           bool wireframe)
{
    DrawArrows(labels, sizeFactor, wireframe);

    const CLabelDrawingOrder order = OrderLabelledVectors(labels, CurrentEye());
    font.Begin(1.0f);
    for (int index : order.opaque)
        DrawVectorLabel(labels[index], sizeFactor, font);
    font.End();
    for (int index : order.translucent)
    {
        font.Begin(labels[index].textAlpha);
        DrawVectorLabel(labels[index], sizeFactor, font);
        font.End();
    }
}
