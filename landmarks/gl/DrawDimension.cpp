#include "landmarks/gl/DrawDimension.h"

#include "landmarks/CDimension.h"
#include "landmarks/DimensionLayout.h"
#include "landmarks/gl/DrawArrowAt.h"

#include "toolbox/gl/LegibleText.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

#include <algorithm>

namespace
{
using Point = Toolbox::CPoint<float>;

// The eye in model coordinates: the inverse of the current model-view matrix applied to the origin.
Point EyeFromModelView()
{
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // m is column-major: rotation R in m[0..2], m[4..6], m[8..10], translation t in m[12..14]; eye = -R^T t.
    Point eye;
    for (int k = 0; k < 3; ++k)
        eye[k] = -(m[4 * k] * m[12] + m[4 * k + 1] * m[13] + m[4 * k + 2] * m[14]);
    return eye;
}

void DrawExtensionLines(const CDimensionLayout& layout)
{
    glBegin(GL_LINES);
    for (int k = 0; k < 2; ++k)
    {
        glVertex3f(layout.extensionStart[k].x, layout.extensionStart[k].y, layout.extensionStart[k].z);
        glVertex3f(layout.extensionEnd[k].x, layout.extensionEnd[k].y, layout.extensionEnd[k].z);
    }
    glEnd();
}

bool IsPointIndex(int index, const std::vector<CLandmarkPoint>& points)
{
    return index >= 0 && index < static_cast<int>(points.size());
}
} // namespace

void DrawDimension(const CDimension& dimension, const std::vector<CLandmarkPoint>& points,
                   const Point& centre, float g, bool highlighted, std::vector<CLabelledVector>& labels,
                   bool viewDependent, float s, float calibration, int units)
{
    if (!IsPointIndex(dimension.GetPointA(), points) || !IsPointIndex(dimension.GetPointB(), points))
        return;
    const CDimensionLayout layout = ComputeDimensionLayout(
        points[dimension.GetPointA()], points[dimension.GetPointB()], centre, g, s, calibration, units);
    const float alpha = highlighted     ? 1.0f
                        : viewDependent ? DimensionViewAlpha(layout, EyeFromModelView())
                                        : 1.0f;
    const float colour[3] = {highlighted ? 0.9f : 0.0f, highlighted ? 0.9f : 0.0f, 0.0f};

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (highlighted)
    {
        glColor4f(0, 0, 0, 1);
        glLineWidth(4);
        DrawExtensionLines(layout);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDepthFunc(GL_LEQUAL); // the coloured stroke lies on the black one
    }
    glLineWidth(2);
    glColor4f(colour[0], colour[1], colour[2], alpha);
    SetMaterial(colour[0], colour[1], colour[2], alpha, 0.2f, 50);
    DrawExtensionLines(layout);
    if (highlighted)
        glPopAttrib();
    glEnable(GL_LIGHTING);

    for (int k = 0; k < 2; ++k)
        DrawArrowAt(Toolbox::CRay<float>(layout.arrowTail[k], layout.arrowHead[k] - layout.arrowTail[k]),
                    g / 2);

    // The label keeps its contrast with the white background: dark yellow when highlighted (the lines'
    // yellow is all but invisible on white), and at least the legible opacity when the view fades the
    // drawing.
    static constexpr float kHighlightedText[3] = {0.45f, 0.45f, 0.0f};
    CLabelledVector label;
    label.label = layout.text;
    label.size = s;
    for (int k = 0; k < 3; ++k)
    {
        label.textColour[k] = highlighted ? kHighlightedText[k] : colour[k];
        label.arrowColour[k] = colour[k];
    }
    label.textAlpha = std::max(alpha, kLegibleTextAlpha);
    label.arrowAlpha = alpha;
    label.position = layout.labelPosition;
    label.direction = layout.labelDirection;
    label.drawArrow = false;
    label.centred = layout.centred;
    labels.push_back(label);
    glPopAttrib();
}
