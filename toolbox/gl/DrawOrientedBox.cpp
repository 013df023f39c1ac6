/*
 * Fits the unit cube onto a box that is centred on a ray's origin and turned to its direction.
 */
#include "toolbox/gl/DrawOrientedBox.h"

#include "toolbox/gl/DrawUnitCube.h"
#include "toolbox/gl/RotateGLToVector.h"

#include <GL/gl.h>

void DrawOrientedBox(const Toolbox::CRay<float>& at, float a, float b, float c, float sign)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glTranslatef(at.origin.x, at.origin.y, at.origin.z);
    Toolbox::RotateGLToVector(at.direction);
    // Centres the box before the rotation acts on it, so it turns about its middle, not a corner.
    glTranslatef(-a / 2, -b / 2, -c / 2);
    glScalef(a, b, c);
    DrawUnitCube(sign);
    glPopMatrix();
    glPopAttrib();
}
