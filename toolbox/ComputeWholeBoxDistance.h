#pragma once

// The least distance of the eye from a perspective view's centre at which every corner of a box lies in
// the picture, the box turned and framed by a model-view matrix and the view's zoom kept as the views keep
// it (a translation by -distance along z after the perspective, element 15 of the projection).
// A corner at eye coordinates (x, y, z) lies in the picture at distance d when d - z is at least
// scaleX |x| and scaleY |y| (and the near plane, 0.1, lies before it).
// In: modelView - column order; extent - minimum x, maximum x, minimum y, maximum y, minimum z, maximum z;
//     scaleX, scaleY - the perspective's elements (0, 0) and (1, 1).
// Returns the distance; not finite when the extent or the matrix is not.
double ComputeWholeBoxDistance(const float* modelView, const float* extent, double scaleX, double scaleY);
