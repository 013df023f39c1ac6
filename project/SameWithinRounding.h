#pragma once

#include "toolbox/CPoint.h"

// How far a stored coordinate may lie from a value read from text and still be that value by its own
// digits: a float that is the float nearest a number of six significant digits may be such a number as a
// spreadsheet writes it and an earlier file gave it, so half a unit of its sixth digit (and a float
// rounding step); 0 for any other value.
float StoredRounding(float value);

// Whether a stored position and a position read from text are the same: each coordinate within the
// coarser of the text's rounding (within, per coordinate, as ParseNumber gives it) and the stored
// coordinate's own (StoredRounding).
bool SameWithinRounding(const Toolbox::CPoint<float>& stored, const Toolbox::CPoint<float>& read,
                        const Toolbox::CPoint<float>& within);
