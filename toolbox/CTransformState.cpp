/*
 * Puts the record back to neutral values in place; Reset and Free touch different members, so they
 * are not interchangeable.
 */
#include "toolbox/CTransformState.h"

#include <algorithm>

void CTransformState::Reset()
{
    offsets.fill(0.0f);
    factors.fill(1.0f);
    offsetFactorPairs.fill({0.0f, 1.0f});
    firstArray = {};
    secondArray = {};
}

void CTransformState::Free()
{
    offsets.fill(0.0f);
    std::fill(factors.begin(), factors.begin() + 6, 1.0f);
    firstArray = {};
    secondArray = {};
}
