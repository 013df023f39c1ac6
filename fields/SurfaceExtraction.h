#pragma once

#include "fields/Color.h"
#include "fields/SparseGridHash.h"
#include "toolbox/CPoint.h"

#include <array>
#include <ostream>
#include <vector>

class CProgressPoll;

// One cube corner or one surface vertex: position and field value.
struct IsoVertex
{
    Toolbox::CPoint<float> position;
    double value = 0;
};

struct IsoTriangle
{
    IsoVertex vertex[3];
};

// The eight corners of one lattice cube (numbered as MarchingCubes::kCubeCornerOffset) and the triangles
// that PolygonizeCube cut out of it.
struct IsoCube
{
    IsoVertex corner[8];
    std::vector<IsoTriangle> triangles;
};

// One triangle of the unwelded surface: three positions and one colour.
struct SoupTriangle
{
    Toolbox::CPoint<float> position[3];
    Color color;
};

using IsoTriangleIndices = std::array<int, 3>;

// The iso-surface of a scalar grid at iso as a welded triangle mesh. Cubes are taken where all eight nodes
// are set and not excluded (flag bit 2); cubes far from the iso value (relative to the cube diagonal) are
// skipped, unless every edge they cut is cut by kept cubes too (they would leave a hole). Each lattice edge's
// vertex is computed from the edge's lower node, so neighbouring cubes produce the identical point and a
// surface inside the set region welds into a closed mesh. Every point gets the colour white. Welding
// statistics go to log when given. rejectFar false keeps every cube the surface crosses: for a field whose
// sign is known everywhere (no seams of a propagated orientation to drop), so that the surface is closed
// wherever it stays inside the set region. The cubes are cut on up to threadCount threads (0: one per core)
// by slabs of z planes, with the same lists on any count; poll (null: never) is asked on the calling thread
// only, about every 20 ms (each row of cubes when on one thread); a stop answer empties the lists.
// Out: points, colors (one per point), triangles. Returns true when at least one triangle came out.
bool PolygonizeGrid(double iso, const SparseGridHash<float>& grid,
                    std::vector<Toolbox::CPoint<float>>& points, std::vector<Color>& colors,
                    std::vector<IsoTriangleIndices>& triangles, std::ostream* log = nullptr,
                    bool rejectFar = true, CProgressPoll* poll = nullptr, int threadCount = 1);

// Fills cube.triangles with the cube's part of the iso-surface; nothing when the cube is rejected as too
// far from the surface for a cube of this diagonal. Returns true when a triangle came out.
bool PolygonizeCube(IsoCube& cube, double iso, double diagonal);

// The case number 0..255: bit i set when corner i's value is at or above iso.
int CubeCaseIndex(const IsoCube& cube, double iso);

// The point where the field crosses iso on edge pq, linear in the two values; p when the crossing is at p
// or the values are equal, q when it is at q.
IsoVertex InterpolateEdgeVertex(double iso, const IsoVertex& p, const IsoVertex& q);

// Welds a triangle soup: identical positions become one point whose colour is the mean
// of theirs, in order of first appearance; triangles whose corners weld together are dropped. A soup of
// fewer than two triangles is copied unwelded. Progress and counts go to log when given.
// Returns false only when memory ran out (the lists are then empty).
bool RemovePointRedundancy(const std::vector<SoupTriangle>& soup, std::vector<Toolbox::CPoint<float>>& points,
                           std::vector<Color>& colors, std::vector<IsoTriangleIndices>& triangles,
                           std::ostream* log = nullptr);
