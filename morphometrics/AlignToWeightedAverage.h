#pragma once

#include "morphometrics/ReportFunction.h"

#include <vector>

class CLandmarkPointSets;
namespace CMeshBlend
{
class CMeshData;
}

// The rigid part of AlignPointSets alone: one Procrustes pass of the specimens' landmark points towards
// their weighted average, without sliding, spline or meshes, reporting nothing but failures.
// In:  specimens, weights - as AlignPointSets.
// In/out: sets - on success each entry's Points and MeshVertices are replaced by their positions fitted
//      onto the optimum (a later call with other weights starts from them); unchanged on failure.
// Returns false, with messages ("Horns setmapping failed: ...", "something wrong", count changes), when a
// fit fails or a count changes.
bool AlignToWeightedAverage(const std::vector<CMeshBlend::CMeshData>& specimens,
                            const std::vector<float>& weights, CLandmarkPointSets& sets,
                            const ReportFunction& report);
