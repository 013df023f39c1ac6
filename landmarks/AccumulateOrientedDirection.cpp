/*
 * Adds a unit direction to a caller-held sum, flipped when it opposes it.
 */
#include "landmarks/AccumulateOrientedDirection.h"

void AccumulateOrientedDirection(Toolbox::CVector<float>& sum, int& count, Toolbox::CVector<float> d)
{
    d.Normalize();
    if (count > 0 && sum.Dot(d) < 0)
        sum -= d;
    else
        sum += d;
    ++count;
}
