#pragma once

#include <array>

struct CViewOrientation;

// Whether a view with the orientation's matrices shows something of a box (minimum x, maximum x, minimum
// y, maximum y, minimum z, maximum z), as a mesh's bounds: false when the matrices' product is not finite or
// cannot be inverted, when the eye of a perspective view lies inside the box (the view would show the inside of the
// mesh), or when neither the box's centre nor any of its corners falls inside the view volume. An
// orientation saved with another mesh typically fails one of these.
bool OrientationShowsBox(const CViewOrientation& orientation, const std::array<float, 6>& box);
