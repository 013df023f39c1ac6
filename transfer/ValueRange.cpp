/*
 * One pass finds both ends of the list; a single value becomes both.
 */
#include "transfer/ValueRange.h"

#include <algorithm>

bool ValueRange(const std::vector<float>& values, float& min, float& max)
{
    if (values.empty())
        return false;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    min = *low;
    max = *high;
    return true;
}
