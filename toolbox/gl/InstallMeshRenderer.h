#pragma once

// Connects the mesh model to OpenGL: CMesh::Render draws with RenderMesh, and colour modes 1 and 2 read the
// diffuse colour of the current front material. Call once at start-up (the program and the GL tests);
// calling it again changes nothing.
void InstallMeshRenderer();
