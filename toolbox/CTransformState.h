#pragma once

#include <array>
#include <utility>
#include <vector>

// A small record of offsets and factors that pane C of the project view keeps three times; the pane gives
// the fields their meaning. This class only initialises and frees it.
struct CTransformState
{
    std::array<float, 3> offsets{};
    std::array<float, 9> factors{};
    std::array<float, 3> extra{};
    // Three (offset, factor) pairs.
    std::array<std::pair<float, float>, 3> offsetFactorPairs{};
    std::vector<float> firstArray;
    std::vector<float> secondArray;

    // Offsets 0, factors 1, the pairs (0, 1), both arrays emptied; extra unchanged.
    void Reset();

    // Offsets 0, the first six factors 1 (the last three unchanged), both arrays emptied; extra and the
    // pairs unchanged.
    void Free();
};
