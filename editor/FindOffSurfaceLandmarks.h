#pragma once

#include "toolbox/FindOffSurfacePoints.h"

#include <string>
#include <utility>
#include <vector>

class CMesh;
class CModelDatabase;
class CProgressManager;
struct CImportedMesh;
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

// For an export: the models among items (project item ids) with points off their surface (as
// CountOffSurfacePoints counts them), as (id, count) in the order of items. Point sets have no surface,
// models without landmark points are not loaded, and models whose mesh or landmarks cannot be read are
// skipped (the export reports those itself). progress: (k, n) before item k of n, (n, n) at the end.
// Returns false when progress answered false: the check stopped there, found holds what it found before.
bool FindOffSurfaceSpecimens(CModelDatabase& database, const std::vector<int>& items,
                             const CProgressManager& progress, std::vector<std::pair<int, int>>& found);

// For an import's note: a paragraph naming the models among items (project item ids) whose landmark points
// lie off their surface (as CountOffSurfacePoints counts them), each with how many and how far; empty when
// none, and when progress (as above) answered false. held: a mesh the import holds for one of the items,
// used in place of the stored one (not loaded again).
std::string DescribeOffSurfaceSpecimens(CModelDatabase& database, const std::vector<int>& items,
                                        const CImportedMesh& held, const CProgressManager& progress);
