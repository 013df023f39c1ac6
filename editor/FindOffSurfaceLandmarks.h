#pragma once

#include "toolbox/CPoint.h"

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

// A point that lies off a surface: its index in the list checked, its position, and, when measured, the
// nearest point of the surface and its distance (else the position and the tolerance).
struct COffSurfacePoint
{
    int index = 0;
    Toolbox::CPoint<float> position;
    Toolbox::CPoint<float> nearest;
    float distance = 0;
};

// The one check of landmarks against a surface, used by the export, the import and the panes: the points
// whose distance to the nearest point of the mesh's triangles is tolerance or more, or is not a number, in
// the order of points. measure: find each one's nearest surface point and distance (a second pass over
// the triangles for the far points only).
// Cost: one pass over the triangles, each compared with the points not yet found near; with measure, one
// more pass comparing each triangle's box with the far points.
std::vector<COffSurfacePoint> FindOffSurfacePoints(const CMesh& mesh,
                                                   const std::vector<Toolbox::CPoint<float>>& points,
                                                   float tolerance, bool measure);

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
