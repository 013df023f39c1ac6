#pragma once

class CSimplePointSet;

// How closely a specimen's landmark points fit the atlas's after the best similarity fit (brought to the
// atlas's size, then a proper rotation and a translation), as they are and mirrored (x to -x): the
// root-mean-square distance between paired points.
struct CMirrorFit
{
    int pairs = 0;       // rows present in both sets
    float direct = 0;    // as the points are
    float mirrored = 0;  // with every x negated
    float atlasSize = 0; // root-mean-square distance of the atlas's paired points from their centroid
    float sizeRatio = 1; // the specimen's paired points' size (as atlasSize) over the atlas's

    // Whether the specimen fits the atlas far better mirrored than as it is: a mirror image of it (or of
    // the anatomy its landmarks name). Four pairs at least; the direct misfit a twentieth of the atlas's
    // size or more (below that it is noise, and a flat set fits as well either way); mirrored at most a
    // third of it.
    bool IsMirrorImage() const;
};

// Measures the fits of specimen onto atlas, rows paired by index where both are present; sets of
// different counts pair their common rows. With fewer than three pairs the fits stay 0; a fit that cannot
// be computed gives -1.
// Cost: linear in the count.
CMirrorFit MeasureMirrorFit(const CSimplePointSet& specimen, const CSimplePointSet& atlas);
