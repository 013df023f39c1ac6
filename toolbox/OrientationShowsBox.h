#pragma once

#include <array>

struct CViewOrientation;

// Whether a view with the orientation's matrices shows something of a box (minimum x, maximum x, minimum
// y, maximum y, minimum z, maximum z), as a mesh's bounds: true when some of the box lies in the view
// volume, a close-up whose eye lies inside the box included; false when the matrices' product is not
// finite or cannot be inverted, or when nothing of the box falls in the view. An orientation saved with
// another mesh typically shows none of it.
bool OrientationShowsBox(const CViewOrientation& orientation, const std::array<float, 6>& box);
