#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CLandmarkData;

// How the landmarks of a mirrored specimen are relabelled: which primitives found their mirror
// counterpart, and for every point the mirrored point whose record it takes.
struct CMirrorRelabelling
{
    // source[i]: the point whose mirrored record point i takes; i itself for a point that is kept. A
    // permutation of the point indices.
    std::vector<int> source;
    // Primitives (the base plane not counted) relabelled because their mirror image lies on a counterpart,
    // and those kept as they are.
    int matched = 0;
    int kept = 0;

    // False when a primitive found no counterpart: the base plane cannot then be a plane of symmetry, and
    // relabelling only the others would leave that one's label on the wrong side.
    bool CanBeSymmetryPlane() const { return kept == 0; }
};

// Matches each primitive's mirror image with a counterpart of the same kind. A primitive's distance to a
// candidate is the largest distance between its mirrored points and the candidate's unmirrored points,
// cell by cell, in the candidate's best orientation (a curve or dimension either way round, a grid
// flipped or turned). A primitive is matched when its nearest candidate lies within tolerance, the second
// nearest is more than twice as far, and the candidate's own nearest is the primitive (a midline
// primitive may be its own counterpart). Points marked missing are left out of the distances, so a
// primitive is matched by its other points; a primitive whose points are all missing is matched through
// its kind (the one primitive of its shape left without a counterpart, else itself). Matches whose points
// disagree (a point shared with a kept primitive, or two points taking one record) are dropped until every
// point has one source, so a primitive is relabelled whole or not at all.
// In:  data - the primitives, base plane and missing marks (positions are not read); unmirrored, mirrored -
//      each point's position and its mirror image in the same frame (ReflectAcrossPlane), one per point;
//      tolerance - the largest distance of a match, in the units of the coordinates.
CMirrorRelabelling MatchMirroredPrimitives(const CLandmarkData& data,
                                           const std::vector<Toolbox::CPoint<float>>& unmirrored,
                                           const std::vector<Toolbox::CPoint<float>>& mirrored,
                                           float tolerance);
