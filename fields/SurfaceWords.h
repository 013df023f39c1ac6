#pragma once

#include "fields/MeasureAgainstScans.h"
#include "fields/TrimAcrossOpenings.h"
#include "toolbox/PiecePlace.h"

#include <string>

// The words of the surface pass of a species average on what it left out, each part with its place (moved
// by place when given) and its size in voxels of the step's lattice (voxel: its spacing).

// The pieces no specimen holds that DropPiecesNoScanHolds left out.
std::string DescribeBubbles(const CBubbles& bubbles, double voxel, const CPlaceInFrame& place);

// What TrimAcrossOpenings removed.
std::string DescribeTrimmedOpenings(const CTrimmedOpenings& trimmed, double voxel,
                                    const CPlaceInFrame& place);

// A part of a mesh the surface lacks (or surface of the blend alone, mesh -1), in the blended frame, for the
// log.
std::string DescribeLackingPart(const CLackingPart& part);
