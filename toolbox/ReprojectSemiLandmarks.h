#pragma once

class CSlidingSpec;

// Puts the slid points of a sliding request back onto their curves and the mesh surface:
//  1. a curve point moves to the nearest of its curve's listed points (not onto the segments between
//     them); the search tree is rebuilt whenever consecutive slid points name different curves, so callers
//     list the points of one curve together;
//  2. a surface point is carried into the mesh's frame (the inverse of the request's rigid fit) with its
//     normal, the line through it along the normal is cast into the mesh (CMeshSearch::IntersectRay, any
//     facing), and on a hit the point becomes the hit and its normal the unit face normal there; on a miss
//     the point's projection-failed flag becomes 1 and point and normal stay;
//  3. every slid point is carried back into the slid set's frame and written to the slid set, and its
//     normal becomes the carried-back direction.
// Surface points without a usable normal (CSlidingSpec::HasUsableNormal) are left alone.
// In/out: spec - its SlidSet, normals and projectionFailed are updated. Cost: one ray cast per surface
//         point, O(c log^2 c) per curve tree of c points.
void ReprojectSemiLandmarks(CSlidingSpec& spec);
