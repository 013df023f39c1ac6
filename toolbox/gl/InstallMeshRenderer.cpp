/*
 * Registers the functions through which CMesh draws and reads the material colour.
 */
#include "toolbox/gl/InstallMeshRenderer.h"

#include "toolbox/CMesh.h"
#include "toolbox/gl/RenderMesh.h"

#include <GL/gl.h>

namespace
{

bool ReadFrontMaterialDiffuse(float rgb[3])
{
    // glGetMaterialfv writes four values, so they cannot go straight into the three of rgb; alpha
    // is dropped.
    GLfloat diffuse[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    rgb[0] = diffuse[0];
    rgb[1] = diffuse[1];
    rgb[2] = diffuse[2];
    return true;
}

} // namespace

void InstallMeshRenderer()
{
    CMesh::SetRenderFunction(RenderMesh);
    CMesh::SetMaterialColorFunction(ReadFrontMaterialDiffuse);
}
