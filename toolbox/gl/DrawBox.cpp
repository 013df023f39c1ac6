/*
 * Fits the unit cube onto a box given by its centre and edge lengths.
 */
#include "toolbox/gl/DrawBox.h"

#include "toolbox/gl/DrawUnitCube.h"

#include <GL/gl.h>

void DrawBox(float x, float y, float z, float sizeX, float sizeY, float sizeZ, float sign)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    // The scale acts on the cube first, then this move: x 5 with sizeX 4 spans 3 to 7.
    glTranslatef(x - sizeX / 2, y - sizeY / 2, z - sizeZ / 2);
    glScalef(sizeX, sizeY, sizeZ);
    DrawUnitCube(sign);
    glPopMatrix();
    glPopAttrib();
}
