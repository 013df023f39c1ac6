#pragma once

#include <vector>

class CMesh;

// What OrientClosedParts did to a triangle mesh and what it could not decide.
struct CTriangleOrientation
{
    int triangles = 0; // triangles looked at (those without a repeated corner)
    int turned = 0;    // triangles whose corners were put in reverse order
    // Of those, the triangles of loose flakes (open pieces that share no corner with the rest and hold
    // under a hundredth of the area, as scanner noise): turned to face as the surface beside them, but
    // they faced against no surface of their own, so they are not said to have faced inward.
    int turnedLoose = 0;
    int loose = 0; // triangles of loose flakes, turned or not
    // Parts whose outside no rule tells and whose triangles face both ways (or cannot be made to agree):
    // their triangles, and the fewer of those facing either way (the ones against the rest).
    int mixedOpen = 0;
    int mixedAgainst = 0;
    int rimEdges = 0; // edges used by one triangle, over the whole mesh

    // Whether some part faces both ways and which side is its inside cannot be told.
    bool Undecided() const { return mixedOpen > 0; }
};

// Gives each part of a triangle mesh one consistent orientation facing outward. A part is a set of
// triangles joined across edges shared by exactly two triangles (an edge of one triangle, or of three or
// more, bounds parts). Neighbours are turned to agree with each other, then the part as a whole to face
// outward: a closed part (every edge shared by two) so that it encloses a positive volume, or, where it
// lies wholly inside another closed part or inside a surface of other parts sharing corners (a scan split
// at non-manifold edges or open at a few rims), as its file sets it against its holder (a cavity's wall
// faces into the cavity, a solid held inside faces out; parts that only overlap both face out); an open
// part, or one enclosing no volume, by the majority of lines cast through it that reach outside on one
// side only (holes, overlapping parts and stray triangles sway only the lines that meet them; where no
// line escapes, by even-odd crossings), and where most lines reach outside on both sides (a shallow vault,
// a mould), by the facing of all but a tenth of its triangles at most: a few strays never change the
// decision for the rest. A part whose outside no rule tells is left as it is, and counted when its
// triangles face both ways.
// Triangles with a repeated corner are left alone and join nothing.
// vertices: x, y, z per vertex; triangles: three corners each, all in range. Cost: near-linear in the
// triangles: an edge table (filled on the shared worker pool; the outcome does not depend on its threads),
// and for parts that need it a tree of boxes over the triangles and a few hundred lines cast per part.
CTriangleOrientation OrientClosedParts(const std::vector<float>& vertices, std::vector<int>& triangles);

// The same on a mesh's set triangles (a turned triangle's corners 1 and 2 swap places). Normals that
// depend on the corners' order are marked to be brought up to date by the mesh's next Update.
CTriangleOrientation OrientClosedParts(CMesh& mesh);
