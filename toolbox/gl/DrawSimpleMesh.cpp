/*
 * Sends a mesh to OpenGL in immediate mode, looking up each triangle corner's index in the mesh's
 * normals and vertices.
 */
#include "toolbox/gl/DrawSimpleMesh.h"

#include "toolbox/CSimpleMesh.h"

#include <GL/gl.h>

namespace Toolbox
{

void DrawSimpleMesh(const CSimpleMesh& mesh)
{
    glBegin(GL_TRIANGLES);
    for (int j = 0; j < mesh.GetTriangleCount(); ++j)
    {
        for (std::uint16_t corner : mesh.GetTriangle(j))
        {
            const CVector<float>& n = mesh.GetNormal(corner);
            const CPoint<float>& p = mesh.GetVertex(corner);
            // The normal must come first, because glVertex3f takes the normal current at its call.
            glNormal3f(n.x, n.y, n.z);
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
}

} // namespace Toolbox
