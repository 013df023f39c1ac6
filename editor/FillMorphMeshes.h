#pragma once

class CMesh;
class CSimplePointSet;

// Pane C's red, blue and combined meshes for one morph step: red takes A's triangles and vertex colours
// at positions pointsA, blue B's at pointsB, and the combined mesh both, A's vertices first (tinted
// (223, 172, 193)) and B's after them (tinted (172, 223, 193)) with B's triangle corners raised by A's
// vertex count. A target is reallocated only when its counts differ (then its triangles are copied);
// otherwise only positions and colours change. Red and blue are coloured exactly when their specimen is;
// the combined mesh always is. The targets keep their own update masks.
// In:  pointsA, pointsB - one position per vertex of a and of b; a set of another count leaves the
//      positions of that specimen as its mesh has them.
void FillMorphMeshes(const CMesh& a, const CMesh& b, const CSimplePointSet& pointsA,
                     const CSimplePointSet& pointsB, CMesh& red, CMesh& blue, CMesh& combined);
