#include "toolbox/gl/DrawArrow.h"

#include "toolbox/gl/RotateGLToVector.h"

#include <GL/gl.h>

namespace Toolbox
{

namespace
{

// Every attribute group of OpenGL 1.1.
constexpr GLbitfield kAllAttributeGroups = 0x000FFFFF;

// One of the four sides of the unit arrow along +x (length 1, shaft 1 across, head 2 across), the side
// facing +z; the others follow by quarter turns about x.
void DrawArrowSide()
{
    glBegin(GL_POLYGON);
    glNormal3d(0.0, 0.0, 1.0);
    glVertex3d(0.0, 0.5, 0.5);
    glVertex3d(0.85, 0.5, 0.5);
    glVertex3d(0.85, -0.5, 0.5);
    glVertex3d(0.0, -0.5, 0.5);
    glEnd();

    // A quarter of the back face of the head.
    glBegin(GL_POLYGON);
    glNormal3d(-1.0, 0.0, 0.0);
    glVertex3d(0.85, 1.0, 1.0);
    glVertex3d(0.85, 0.5, 0.5);
    glVertex3d(0.85, -0.5, 0.5);
    glVertex3d(0.85, -1.0, 1.0);
    glEnd();

    // One face of the head; its normal is (2, 0, 0.3) normalised.
    CVector<float> normal(2.0f, 0.0f, 0.3f);
    normal.Normalize();
    glBegin(GL_TRIANGLES);
    glNormal3f(normal.x, normal.y, normal.z);
    glVertex3d(0.85, -1.0, 1.0);
    glVertex3d(0.85, 1.0, 1.0);
    glVertex3d(1.0, 0.0, 0.0);
    glEnd();
}

} // namespace

void DrawArrow(const CVector<float>& vector, float width)
{
    glPushAttrib(kAllAttributeGroups);
    glPushMatrix();
    RotateGLToVector(vector);
    glScaled(vector.Length(), width, width);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    for (int side = 0; side < 4; ++side)
    {
        DrawArrowSide();
        glRotated(90.0, 1.0, 0.0, 0.0);
    }
    glPopMatrix();
    glPopAttrib();
}

} // namespace Toolbox
