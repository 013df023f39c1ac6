#pragma once

#include "toolbox/CRay.h"

#include <vector>

// The sample points of one curve or patch on a specimen's surface.
struct CPrimitivePoints
{
    // Position and direction of every sample.
    std::vector<Toolbox::CRay<float>> samples;
    // One per sample after a computation: true for a sample on a landmark point that another primitive
    // of the reference set owns (listings leave it out).
    std::vector<bool> sharedFlags;
    // The primitive has a missing point and none of its missing points is selected: all samples are zero.
    bool zero = false;
    // The primitive is incomplete or one of its points has the missing-symmetry flag.
    bool missingSymmetry = false;

    // Empties the samples and the shared flags.
    void Clear()
    {
        samples.clear();
        sharedFlags.clear();
    }
};
