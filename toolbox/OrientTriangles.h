#pragma once

#include <vector>

class CMesh;

// What OrientClosedParts did to a triangle mesh and what it could not decide.
struct CTriangleOrientation
{
    int triangles = 0; // triangles looked at (those without a repeated corner)
    int turned = 0;    // triangles of closed parts whose corners were put in reverse order
    // Open parts (an edge used by one triangle, or by more than two) whose triangles face both ways: their
    // triangles, and the fewer of those facing either way (the ones against the rest).
    int mixedOpen = 0;
    int mixedAgainst = 0;
    int rimEdges = 0; // edges used by one triangle, over the whole mesh

    // Whether some open part faces both ways: which side is its inside cannot be told.
    bool Undecided() const { return mixedOpen > 0; }
};

// Gives each closed part of a triangle mesh one consistent orientation facing outward: a part is a set of
// triangles joined across edges shared by exactly two triangles, closed when every edge of it is shared so.
// Neighbours are turned to agree with each other, then the part as a whole so that it encloses a positive
// volume (a negative one where it lies inside an odd number of other closed parts: a cavity's wall faces
// into the cavity). Open parts are left as they are; those whose triangles face both ways are counted.
// Triangles with a repeated corner are left alone and join nothing.
// vertices: x, y, z per vertex; triangles: three corners each, all in range. Cost: near-linear in the
// triangles (plus, with several closed parts, a ray test per part against the parts whose boxes hold it).
CTriangleOrientation OrientClosedParts(const std::vector<float>& vertices, std::vector<int>& triangles);

// The same on a mesh's set triangles (a turned triangle's corners 1 and 2 swap places). Normals that
// depend on the corners' order are marked to be brought up to date by the mesh's next Update.
CTriangleOrientation OrientClosedParts(CMesh& mesh);
