#pragma once

#include "pluginapi/POINT.h"
#include "pluginapi/String.h"
#include "pluginapi/Vector.h"

#include <cstdint>

namespace TessorelPlugin
{

// The landmark points of one specimen, the specimen's (model's) name and the project item id of the model
// the set belongs to. Which points, in which order, depends on the operation's type code:
// - 0 and 2: the points that correspond to the atlas's primitives (single points, curve and patch
//   samples), the same rows in the same order for every specimen, the atlas's set first.
// - 3: the atlas's set (first) lists its points that a primitive uses, in landmark order, named by their
//   1-based number ("12"; a base-plane corner "12 FR"), then its dimension ends and base-plane corners.
//   Every other specimen's set lists only its points paired with those atlas points, by primitive in the
//   order its pairs with the atlas were made (single points, curve start, middle and end, patch grids),
//   each named by the number of the atlas point it corresponds to; unpaired points are left out. Its
//   point i is therefore not landmark i of the specimen, nor of the atlas: read the name, not the
//   position. A set stored back for the write-back is matched by these names too.
struct LANDMARKPOINTS
{
    Vector<POINT> points;
    String name;
    std::int32_t itemId = 0;
};

} // namespace TessorelPlugin
