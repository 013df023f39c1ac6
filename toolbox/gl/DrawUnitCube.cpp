/*
 * Draws a cube from a constant table of faces, one normal and four corners per face. The sign
 * flips the normals only; the winding stays as the table has it.
 */
#include "toolbox/gl/DrawUnitCube.h"

#include <GL/gl.h>

namespace
{

struct CCubeFace
{
    float normal[3];
    float corners[4][3];
};

// In the first face the edges (1, 0, 0) and (0, 1, 0) give the cross product (0, 0, 1), opposite
// to its outward normal.
constexpr CCubeFace kFaces[6] = {
    {{0, 0, -1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    {{0, 0, 1}, {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}}},
    {{-1, 0, 0}, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}},
    {{1, 0, 0}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}},
    {{0, -1, 0}, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}},
    {{0, 1, 0}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}},
};

} // namespace

void DrawUnitCube(float sign)
{
    glBegin(GL_QUADS);
    for (const CCubeFace& face : kFaces)
    {
        glNormal3f(sign * face.normal[0], sign * face.normal[1], sign * face.normal[2]);
        for (const auto& corner : face.corners)
            glVertex3fv(corner);
    }
    glEnd();
}
