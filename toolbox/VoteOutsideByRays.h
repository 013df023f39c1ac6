#pragma once

#include <vector>

class CTriangleLineSearch;

// How lines cast through a patch of triangles voted on which of its sides faces outside.
struct CSideVotes
{
    // Lines of which one half met no triangle (it reaches outside from that side of the patch): for the
    // side the patch's triangles face, and for the other.
    int escapesFront = 0;
    int escapesBack = 0;
    // Lines of which neither half escaped, voting by even-odd: an even count of triangles met on one half
    // and an odd count on the other says the even half lies outside.
    int parityFront = 0;
    int parityBack = 0;
    // Lines cast, and those of which both halves met no triangle.
    int lines = 0;
    int escapesBoth = 0;

    // Whether the patch encloses little: half of the lines or more reach outside on both of its sides (a
    // shallow vault, a mould, a flake on its own), so that lines cannot tell which side is its outside.
    bool EnclosesLittle() const { return lines > 0 && 2 * escapesBoth >= lines; }

    // +1 when the side the triangles face is outside, -1 when the other side is, 0 when the votes do not
    // tell: escaping lines decide when one side has a clear majority of them (a fifth of those cast more
    // than the other), else the even-odd votes likewise.
    int Decision() const;
};

// Votes on the outside of a consistently oriented patch of a triangle mesh by casting lines through points
// spread over the patch by area, along its normal and tilted 40 degrees from it: holes, other parts
// overlapping it and stray triangles sway only the lines that meet them. The lines depend on the patch's
// geometry only, so the patch turned over gets the mirror votes.
// vertices: x, y, z per vertex; triangles: three corners each; patch: its triangles' indices; turn: per
// triangle of the mesh, whether its corners 1 and 2 are to be read swapped; search: a line search over the
// triangles that may hide the patch (the patch's own included); tolerance: hits nearer the point than this
// are the patch itself (coincident copies of a triangle). Cost: a few hundred lines at most.
CSideVotes VoteOutsideByRays(const CTriangleLineSearch& search, const std::vector<float>& vertices,
                             const std::vector<int>& triangles, const std::vector<int>& patch,
                             const std::vector<char>& turn, float tolerance);
