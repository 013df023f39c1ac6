#pragma once

#include "trees/CTreeLoadingInterface.h"

#include <array>
#include <functional>
#include <string>

class CLandmarkRecordSet;
class CRGBImage;
struct CMeshRecord;

// Draws the tree window for one frame of the animation into an image; false when it cannot.
using TreeFrameRenderer = std::function<bool(const CTreeLoadingInterface::CFrame& frame, CRGBImage& image)>;

// One frame's shape as a mesh record: the frame's step (all items combined) scaled about its centre by its
// scale and, when its base-plane indices name present landmarks, aligned to the extent's rectangle. Vertex
// records carry the vertex colour, triangles are black. False when the step cannot be read.
bool FillFrameRecord(const CTreeLoadingInterface::CFrame& frame, const std::array<float, 6>& extent,
                     CMeshRecord& record);

// Writes the whole animation of the tree (CTreeLoadingInterface::BuildSequenceFromRoot) as a composition
// spanning blob at path: one step per frame, each a record set of the frame's mesh and a picture of the
// tree window. The loader is busy meanwhile (no loads). On failure nothing is left at path.
// Out: error - one sentence when the answer is false (no frames, a step that cannot be read, a picture
//      that cannot be drawn, a file that cannot be written).
bool ExportTreeAnimation(CTreeLoadingInterface& loader, const CEvolutionaryTree& tree,
                         const std::string& path, const std::array<float, 6>& extent,
                         const TreeFrameRenderer& render, std::string& error);
