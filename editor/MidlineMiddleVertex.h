#pragma once

#include "toolbox/CVector.h"

#include <array>
#include <vector>

class CLandmarkData;
class CMidlineSurface;

// The middle vertex of a midline surface (the grid's centre vertex) with its unit vertex normal, as
// position x, y, z then normal x, y, z. False, middleVertex unchanged, while the surface has no mesh.
bool GetMidlineMiddleVertex(const CMidlineSurface& surface, std::array<float, 6>& middleVertex);

// The middle vertex of the midline surface that the given dimensions of landmarks span (see
// CMidlineSurface; secondAxis is the specimen's second principal axis). False, middleVertex unchanged,
// when fewer than three of them are complete.
bool ComputeMidlineMiddleVertex(const CLandmarkData& landmarks, std::vector<int> dimensions,
                                const Toolbox::CVector<float>& secondAxis,
                                std::array<float, 6>& middleVertex);
