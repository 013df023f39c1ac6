/*
 * Writes the comparison's values as text in two passes: the first finds the range of the present
 * samples, the second lists every sample and marks the first one that holds the minimum.
 */
#include "trees/MinValsText.h"

#include <algorithm>
#include <cstdio>

namespace
{

std::string Line(const char* format, float value)
{
    // The longest label with the largest float in %f takes under 80 characters.
    char text[96];
    std::snprintf(text, sizeof text, format, double(value));
    return std::string(text) + "\r\n";
}

} // namespace

std::string FormatMinValsText(const CComparisonResults& results)
{
    bool any = false;
    float low = 0, high = 0;
    for (const auto& samples : results)
        for (const CComparisonSample& sample : samples)
        {
            if (sample.missing)
                continue;
            low = any ? std::min(low, sample.value) : sample.value;
            high = any ? std::max(high, sample.value) : sample.value;
            any = true;
        }
    if (!any)
        return {};
    // The cut lies 15% up the range: values from 2 to 12 give 3.5.
    std::string text = Line("MinVal is: %f", low) + Line("MaxVal is: %f", high) +
                       Line("New MaxVal is: %f", low + (high - low) * 0.15f);
    bool foundAny = false;
    for (const auto& samples : results)
    {
        // Starts anew per edge, while foundAny lasts for the whole text, so only one edge gets
        // "true" lines.
        bool found = false;
        for (const CComparisonSample& sample : samples)
        {
            text += Line("Val is: %f", sample.value);
            // Exact equality works because low is a copy of one of these values.
            if (!sample.missing && sample.value == low && !foundAny)
            {
                found = foundAny = true;
                text += Line("Found Min Diff in vector: %f", sample.value) +
                        "Parent is: " + std::to_string(sample.parent) +
                        " Child is: " + std::to_string(sample.child) + "\r\n";
            }
            text += found ? "true and Child is " + std::to_string(sample.child) + "\r\n" : "false\r\n";
        }
    }
    return text;
}
