#pragma once

namespace Toolbox
{
class CSimpleMesh;
}

namespace OpenGL
{

// Draws a simple mesh with the current GL context: one GL_TRIANGLES batch, normal then position per corner.
// The render function of Toolbox::CSimpleMesh (CSimpleMesh::SetRenderFunction).
void RenderSimpleMesh(const Toolbox::CSimpleMesh& mesh);

} // namespace OpenGL
