#pragma once

// Tiny specimens for the atlas point, extraction and alignment tests: a flat square surface (z = 0) or a
// sphere, with landmark points placed one unit above the plane (normals up), an atlas with two single
// points, a curve whose ends are those points and a 3 x 3 patch of density 5 x 5, and further specimens
// paired with it through their correspondences.

#include "project/CMeshData.h"

#include <functional>
#include <string>
#include <vector>

namespace AtlasScene
{

// The square [-10, 10]^2 at z = 0, split into 2 * cells^2 triangles.
void MakePlane(CMesh& mesh, int cells = 4);

// A point one unit above the plane, normal up. Returns its index.
int AddPoint(CLandmarkData& data, float x, float y, bool missing = false);

// The indices of the atlas's primitives (and those of a specimen built by BuildSpecimen).
struct CPrimitives
{
    int single0 = -1; // at (-6, 0), the curve's start
    int single1 = -1; // at (6, 0), the curve's end
    int curve = -1;   // (-6, 0), (0, 0), (6, 0), 10 semi-landmarks
    int patch = -1;   // grid x in {-4, 0, 4} (rows), y in {3, 5, 7} (columns), density 5 x 5
    std::vector<int> patchPoints;
};

// How a further specimen differs from the atlas.
struct CVariant
{
    bool reversedCurve = false;   // its curve runs the other way, paired reversed
    int patchTurns = 0;           // its patch grid is the atlas's turned; paired with the turn back
    bool missingSingle0 = false;  // single point 0 is flagged missing
    bool incompleteCurve = false; // its curve lacks its middle point
    float offsetX = 0;            // every point moved along x
};

// Fills data as the atlas (model name "atlas.ply").
CPrimitives BuildAtlas(CLandmarkData& data);

// Fills data as a specimen named name whose correspondence to "atlas.ply" pairs every primitive.
CPrimitives BuildSpecimen(CLandmarkData& data, const std::string& name, const CVariant& variant);

// Gives the atlas the correspondence back to the specimen that the specimen's active correspondence
// implies (pairs are kept only when both sides list them).
void MirrorPairs(const CLandmarkData& specimen, CLandmarkData& atlas);

// A rigid motion or scaling applied to a sphere specimen's mesh, points and normals.
using Motion = std::function<Toolbox::CPoint<float>(const Toolbox::CPoint<float>&)>;

// A specimen on the unit sphere (20 * 36 triangles) moved by motion, with six single points spread
// unevenly over it and, with curve, a curve of 10 semi-landmarks over the sphere whose middle point sits at
// the parameter middle (0.5: halfway) along its arc. Not "atlas.ply": its correspondence to "atlas.ply"
// pairs point i with point i and the curves.
void MakeSphereSpecimen(CMeshBlend::CMeshData& specimen, const std::string& name, const Motion& motion,
                        bool curve = false, float middle = 0.5f);

// A specimen on a copy of mesh moved by motion, with single points at the given positions of mesh (moved
// too; normals from the nearest vertex of mesh). Not "atlas.ply": paired point i with point i.
void MakeScanSpecimen(CMeshBlend::CMeshData& specimen, const std::string& name, const CMesh& mesh,
                      const std::vector<Toolbox::CPoint<float>>& points, const Motion& motion);

} // namespace AtlasScene
