#pragma once

#include <utility>
#include <vector>

class CModelDatabase;
namespace CMeshBlend
{
class CMeshData;
}

// The number of landmark points of a specimen that lie off its surface: the present points of its
// complete single points, curves and patches (each point once) whose distance to the nearest point of
// the mesh is the panes' consistency tolerance (SemiLandmarkTolerance, from the specimen's principal
// extents) or more, or is not a number. Dimensions, the base plane and flexible patches may stand off
// the surface and are not counted. A specimen without triangles has no surface: 0.
// Cost: one pass over the triangles, each compared with the counted points not yet found near.
int CountOffSurfacePoints(const CMeshBlend::CMeshData& specimen);

// For an export: the models among items (project item ids) with points off their surface
// (CountOffSurfacePoints), as (id, count) in the order of items. Point sets have no surface and models
// whose mesh or landmarks cannot be read are skipped (the export reports those itself).
std::vector<std::pair<int, int>> FindOffSurfaceSpecimens(CModelDatabase& database,
                                                         const std::vector<int>& items);
