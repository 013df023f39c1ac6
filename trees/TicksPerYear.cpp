/*
 * Turns typed text into a tick count by cutting the blanks off both ends and letting strtod read
 * what remains.
 */
#include "trees/TicksPerYear.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

bool ParseTicksPerYear(const std::string& text, float& ticks, std::string& error)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
    {
        ticks = 0;
        return true;
    }
    const std::string trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    // strtod must stop exactly at the end, so "12x" is refused, and isfinite turns away the "nan"
    // and "inf" that strtod itself accepts.
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value) || value < 0 ||
        value > kMaxTicksPerYear)
    {
        char text[128];
        std::snprintf(text, sizeof text, "Ticks per year must be a number from 0 to %g.", kMaxTicksPerYear);
        error = text;
        return false;
    }
    ticks = static_cast<float>(value);
    return true;
}
