#pragma once

#include "toolbox/CPoint.h"

#include <array>
#include <cstdint>
#include <vector>

class CLandmarkRecordSet;
class CMesh;

// Record sets that show a transfer's meshes and points for inspection (".comp" files).

using TransferColour = std::array<std::uint8_t, 3>;

// One mesh entry (vertices in the mesh's own colours, or grey 125/255 when grey) and, per point list k,
// one point record (code 7) per point in colour list k's colour of the same index (black past its end).
void BuildMeshPointsRecordSet(CLandmarkRecordSet& set, const CMesh& mesh,
                              const std::vector<std::vector<Toolbox::CPoint<float>>>& pointLists,
                              const std::vector<std::vector<TransferColour>>& colourLists, bool grey = false);

// The template side (alpha 1) and the target side (alpha 0.35) as two tinted mesh entries.
void BuildBothMeshesRecordSet(CLandmarkRecordSet& set, const CMesh& templateSide, const CMesh& targetSide);

// Both sides (alpha 0.8 and 0.32), the start points in grey, points A and B in their colours and one link
// from each start point to its end point.
void BuildComparisonRecordSet(CLandmarkRecordSet& set, const CMesh& templateSide, const CMesh& targetSide,
                              const std::vector<Toolbox::CPoint<float>>& starts,
                              const std::vector<Toolbox::CPoint<float>>& ends,
                              const std::vector<Toolbox::CPoint<float>>& pointsA,
                              const std::vector<Toolbox::CPoint<float>>& pointsB);
