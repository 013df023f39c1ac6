#pragma once

#include "morphometrics/ReportFunction.h"

#include <vector>

class CLandmarkPointSets;
namespace CMeshBlend
{
class CMeshData;
}

// The Procrustes part of AlignPointSets alone: the specimens' landmark points aligned towards their
// weighted average, without spline or meshes, reporting nothing but failures. Without slide one rigid pass;
// with slide the passes of AlignPointSets, the semi-landmarks slid between them (SlideSemiLandmarks; the
// specimens then need their use points and search structures).
// In:  specimens, weights - as AlignPointSets.
// In/out: sets - on success each entry's Points and MeshVertices are replaced by their positions fitted
//      onto the optimum (a later call with other weights starts from them); unchanged on failure.
// Returns false, with messages ("Horns setmapping failed: ...", "something wrong", count changes), when a
// fit fails or a count changes.
bool AlignToWeightedAverage(const std::vector<CMeshBlend::CMeshData>& specimens,
                            const std::vector<float>& weights, CLandmarkPointSets& sets,
                            const ReportFunction& report, bool slide = false);
