#pragma once

#include "toolbox/PiecePlace.h"
#include "toolbox/PointInsidePart.h"

#include <cstddef>
#include <functional>
#include <string>

class CMesh;

// What ExtractEnclosingComponent left out: pieces outside the largest component, and parts inside it too
// small to be a cavity (specks).
struct CLeftOutParts
{
    int kept = 0;             // triangles kept
    int smallestInner = 0;    // the fewest triangles an inner part keeps
    int outside = 0;          // pieces outside the largest
    int outsideTriangles = 0; // their triangles, in all
    int largestOutside = 0;   // the largest one's triangles
    int inside = 0;           // specks inside it
    int insideSolids = 0;     // those of them that face out (solids; the others are cavities)
    bool askedInputs = false; // whether the inputs were asked about each speck (none held it)
    int insideTriangles = 0;  // their triangles, in all
    int largestInside = 0;    // the largest one's triangles
    int thin = 0;             // parts inside it too thin to enclose anything (ExtractRules::thinnest)
    int thinTriangles = 0;    // their triangles, in all
    double thickest = 0;      // the thickest of them (3 volume / area)
    int heldApart = 0;        // pieces outside the largest kept, as the inputs hold them
    int atRim = 0;            // pieces outside the largest at its open rim (CEnclosingRules::rimReach)
    int atRimTriangles = 0;   // their triangles, in all
    int largestAtRim = 0;     // the largest one's triangles
    // Where each piece left out lies, in the order found: those outside (not at the rim), those at the
    // rim, the specks, the thin parts.
    std::vector<CPiecePlace> outsidePlaces, atRimPlaces, insidePlaces, thinPlaces;
};

// What ExtractEnclosingComponent keeps besides the largest component.
struct CEnclosingRules
{
    // An inner part of fewer triangles than this, or than a hundredth of the largest's, is a speck unless
    // held answers true for it.
    std::size_t smallestInner = 0;
    // Asked with a small inner part's facing and a point of the region it encloses (PointInsidePart)
    // whether the inputs of the surface hold such a part there.
    std::function<bool(const CPartInside&)> held;
    // Asked with a piece outside the largest (its triangles) whether the inputs hold surface there (a thin
    // part of theirs that the surface cut apart from the rest); false or none: the piece is left out.
    std::function<bool(const std::vector<int>&)> heldApart;
    // An inner part thinner than this (3 |volume| / area, the radius of a ball) encloses next to nothing:
    // a degenerate wall that the surface cannot draw, left out and counted apart from the specks.
    double thinnest = 0;
    // A piece outside the largest left out with a corner within this of the largest's open rim (its edges
    // of one triangle) lies at the rim of its opening: a shred of the surface cut there, counted apart from
    // the pieces elsewhere. 0: no piece is taken for one.
    double rimReach = 0;
};

// Out: target - cleared, then the connected component of mesh with the most triangles (the earliest of
//      equal ones) together with every other component lying inside it (a cavity's wall, a part held in
//      a cavity), as CopyTriangles makes them; empty when there is no set triangle. Stray pieces outside
//      the largest are dropped as ExtractLargestComponent drops them, but what it encloses is kept.
//      Components that do not cross (the pieces of one cut surface) lie wholly inside or wholly outside
//      each other, so a component's first corner decides. An inner component of fewer than
//      smallestInner triangles, or than a hundredth of the largest's, is dropped too (a speck, not a
//      cavity), unless held answers true for it: held (when given) is asked with the part's facing and a
//      point of the region it encloses (PointInsidePart) whether the inputs of the surface hold such a part
//      there, so that a small cavity or solid of the inputs is kept at any size. target must not be mesh.
// Returns what was left out.
// Cost: near-linear in the triangles: one tree of boxes over the largest component and a line per
// other component, and a pass over each small inner part's triangles when held is given.
CLeftOutParts ExtractEnclosingComponent(const CMesh& mesh, CMesh& target, std::size_t smallestInner,
                                        const std::function<bool(const CPartInside&)>& held = {});

// The same with the rules: pieces outside the largest are kept where rules.heldApart answers true, and
// inner parts thinner than rules.thinnest are left out whatever their size or holder; pieces left out
// within rules.rimReach of the largest's open rim are counted as at the rim (atRim).
CLeftOutParts ExtractEnclosingComponent(const CMesh& mesh, CMesh& target, const CEnclosingRules& rules);

// The words that say what a surface left out, for the closing words of the command that made it
// (surface names it: "The average's surface"), each kind of part with the places of the first few (their
// middle moved by place when given, and their size), the pieces at the opening's rim said as lying there;
// empty when nothing was left out. voxel, when above 0:
// the unit sizes and the thickness of parts too thin to draw are said in ("voxels"); else they are said in
// the mesh's units.
std::string DescribeLeftOutParts(const CLeftOutParts& left, const std::string& surface, double voxel = 0,
                                 const CPlaceInFrame& place = {});
