/*
 * Shifts the model-view origin to the arrow's foot for one Toolbox::DrawArrow call.
 */
#include "landmarks/gl/DrawArrowAt.h"

#include "toolbox/gl/DrawArrow.h"

#include <GL/gl.h>

void DrawArrowAt(const Toolbox::CRay<float>& at, float width)
{
    glPushMatrix();
    glTranslatef(at.origin.x, at.origin.y, at.origin.z);
    Toolbox::DrawArrow(at.direction, width);
    glPopMatrix();
}
