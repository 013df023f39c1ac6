#pragma once

#include "toolbox/CPoint.h"

#include <array>

class CLandmarkData;
class CMesh;
template <typename T> class MathMatrixBase;

// A specimen turned by a retrodeformation matrix as pane C shows it: every vertex and landmark point moved
// by RetrodeformSpecimen (the result keeps the specimen's centroid), the blue and combined meshes
// built from the moved vertices with the specimen's triangles (FillMorphMeshes), the red mesh emptied.
// Answers the extent that frames the result: ComputeFramingExtent of the combined mesh (the moved
// landmarks when it has no finite vertex), so that the grid box holds what is drawn.
// In: m - at least 3 x 3.
// Out: red, blue, combined - pane C's meshes (their own update masks kept); landmarks - the moved copy.
// Cost: linear in the vertices and landmark points.
std::array<float, 6> BuildRetrodeformedResult(const MathMatrixBase<float>& m, const CMesh& mesh,
                                              const CLandmarkData& sourceLandmarks, CMesh& red, CMesh& blue,
                                              CMesh& combined, CLandmarkData& landmarks);
