/*
 * Feeds single points to OpenGL's immediate mode as float vertices.
 */
#include "landmarks/gl/DrawVertex.h"

#include <GL/gl.h>

void DrawVertex(const Toolbox::CPoint<float>& point)
{
    glVertex3f(point.x, point.y, point.z);
}
