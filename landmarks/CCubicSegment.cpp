#include "landmarks/CCubicSegment.h"

Toolbox::CPoint<float> CCubicSegment::Evaluate(float s) const
{
    // Horner's scheme: a0 + s (a1 + s (a2 + s a3)).
    return Toolbox::CPoint<float>(a0 + (a1 + (a2 + a3 * s) * s) * s);
}
