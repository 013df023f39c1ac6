#pragma once

namespace Toolbox
{

class CSimpleMesh;

// Draws a simple mesh in one GL_TRIANGLES batch: for every triangle and each of its corners 0, 1, 2 the
// vertex's normal, then its position. Colour, material and transformation are the caller's. Needs a
// current GL context. The program installs it with CSimpleMesh::SetRenderFunction, so that
// CSimpleMesh::Render draws with it.
void DrawSimpleMesh(const CSimpleMesh& mesh);

} // namespace Toolbox
