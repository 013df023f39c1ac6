#pragma once

class CMesh;

// The largest connected part of mesh as the transfer operations use it: the component with the most
// triangles (CMesh::FindConnectedComponents; the earliest of equal ones), its triangles and vertices kept
// in their order in mesh, and every vertex no triangle of it uses dropped. A mesh of one piece in which
// every vertex is used comes out unchanged, so a mesh whose file lists vertices no triangle uses gives the
// same piece, vertex for vertex and triangle for triangle, as that mesh without them. Colours of the
// current colour set are copied.
// Out: piece - replaced; empty when mesh has no triangle. piece must not be mesh.
void ExtractLargestPiece(const CMesh& mesh, CMesh& piece);
