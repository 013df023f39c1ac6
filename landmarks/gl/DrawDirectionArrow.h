#pragma once

class CPrimitiveMesh;

// Draws a primitive's direction arrow (CPrimitiveMesh::BuildCurveArrow or BuildOnPatch) in the current GL
// context: the mesh lit in yellow (highlighted) or light blue, pushed back by a polygon offset, and its
// outline as a dark line strip. Attributes are saved and restored. The mesh's pending update runs.
void DrawDirectionArrow(CPrimitiveMesh& arrow, bool highlighted);
