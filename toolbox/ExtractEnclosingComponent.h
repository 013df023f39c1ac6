#pragma once

#include <cstddef>

class CMesh;

// Out: target - cleared, then the connected component of mesh with the most triangles (the earliest of
//      equal ones) together with every other component lying inside it (a cavity's wall, a part held in
//      a cavity), as CopyTriangles makes them; empty when there is no set triangle. Stray pieces outside
//      the largest are dropped as ExtractLargestComponent drops them, but what it encloses is kept.
//      Components that do not cross (the pieces of one cut surface) lie wholly inside or wholly outside
//      each other, so a component's first corner decides. An inner component of fewer than
//      smallestInner triangles, or than a hundredth of the largest's, is dropped too (a speck, not a
//      cavity). target must not be mesh.
// Cost: near-linear in the triangles: one tree of boxes over the largest component and a line per
// other component.
void ExtractEnclosingComponent(const CMesh& mesh, CMesh& target, std::size_t smallestInner);
