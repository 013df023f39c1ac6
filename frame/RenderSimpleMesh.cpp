/*
 * Sends the mesh to OpenGL in immediate mode, looking up each triangle corner's normal and
 * position by the same index.
 */
#include "frame/RenderSimpleMesh.h"

#include "toolbox/CSimpleMesh.h"

#include <GL/gl.h>

namespace OpenGL
{

void RenderSimpleMesh(const Toolbox::CSimpleMesh& mesh)
{
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (std::uint16_t corner : mesh.GetTriangle(t))
        {
            const Toolbox::CVector<float>& normal = mesh.GetNormal(corner);
            const Toolbox::CPoint<float>& vertex = mesh.GetVertex(corner);
            // glVertex3f emits the vertex with the current normal, so the normal must be set
            // first.
            glNormal3f(normal.x, normal.y, normal.z);
            glVertex3f(vertex.x, vertex.y, vertex.z);
        }
    glEnd();
}

} // namespace OpenGL
