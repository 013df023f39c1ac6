#pragma once

#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/ReportFunction.h"

#include <vector>

namespace CMeshBlend
{
class CMeshData;
}

// Brings the specimens of an atlas point computation to the atlas's size and a common orientation: copies
// every mesh's vertices into MeshVertices, scales each specimen's landmark points and vertex copy about its
// vertex centroid so that its vertex spread equals the atlas's (InverseScales gets 1 / scale), then moves
// all of them by the rigid transform that carries the principal-axes box of the atlas's landmark points
// onto their axis-aligned bounding box; Centroids gets each normalised vertex copy's centroid. With slide
// the slide curves are scaled and moved along, the normals turned with the points, and each mesh takes
// its normalised vertices and gets its search rebuilt; without slide normals and meshes stay as they were.
// In:  meshes, extra - the specimens (extra optional, its entries in entry 0 of extraSets' members);
//      go - false after a cancelled report: no copying or scaling, only the rigid step on the points.
// In/out: sets, extraSets - PointSets filled by the atlas point computation.
// Returns false, with a message naming the specimen, when a mesh has no vertices or no extent (nothing
// changed then).
bool NormaliseLandmarkPointSets(std::vector<CMeshBlend::CMeshData>& meshes, CMeshBlend::CMeshData* extra,
                                CLandmarkPointSets& sets, CLandmarkPointSets* extraSets, bool slide, bool go,
                                const ReportFunction& report);
