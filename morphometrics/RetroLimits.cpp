/*
 * Turns ten typed limits into checked integers and words the messages about what those limits do
 * to a search. The functions share one layout: variable v has its minimum at 2v and its maximum at
 * 2v + 1, with its letter and permitted span at v in the range table. Equal limits mean the
 * variable is held, and differing ones mean it is free. The describing functions test the limits
 * alone or together with found values, and return an empty text when no variable qualifies.
 */
#include "morphometrics/RetroLimits.h"

#include "toolbox/CTextScanner.h"

#include <cmath>
#include <vector>

namespace
{

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Puts last before the final item only when there are two or more: "A", "A and B", "K, A and B".
// The simplex search looks for " and " in such texts to choose between "it" and "them", so the
// default wording matters there.
std::string JoinWith(const std::vector<std::string>& items, const char* last = " and ")
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
    return text;
}

} // namespace

bool ParseRetroLimits(const std::array<std::string, 10>& texts, std::array<std::int32_t, 10>& limits,
                      std::string& error)
{
    std::array<std::int32_t, 10> values{};
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        // Two texts share one range: text 7 gives index 3, the maximum of A.
        const CRetroLimitRange& range = kRetroLimitRanges[i / 2];
        long long value = 0;
        // The range is tested on the wide integer, so the later narrowing to 32 bits cannot lose
        // anything.
        if (!Toolbox::CTextScanner::ParseInteger(Trim(texts[i]), value) || value < range.lowest ||
            value > range.highest)
        {
            error = std::string("The ") + (i % 2 == 0 ? "minimum" : "maximum") + " of " + range.letter +
                    " must be a whole number from " + std::to_string(range.lowest) + " to " +
                    std::to_string(range.highest) + "; \"" + Trim(texts[i]) + "\" is not.";
            return false;
        }
        values[i] = static_cast<std::int32_t>(value);
    }
    // Runs only once all ten texts have passed, so a bad number is reported before a reversed
    // pair.
    for (std::size_t v = 0; v < kRetroLimitRanges.size(); ++v)
    {
        if (values[2 * v] > values[2 * v + 1])
        {
            error = std::string("The minimum of ") + kRetroLimitRanges[v].letter + " (" +
                    std::to_string(values[2 * v]) + ") is above its maximum (" +
                    std::to_string(values[2 * v + 1]) + ").";
            return false;
        }
    }
    limits = values;
    return true;
}

std::string DescribeHeldRetroVariables(const std::array<std::int32_t, 10>& limits)
{
    std::vector<std::string> held;
    for (std::size_t v = 0; v < kRetroLimitRanges.size(); ++v)
        if (limits[2 * v] == limits[2 * v + 1])
            held.push_back(std::string(1, kRetroLimitRanges[v].letter) + " (" +
                           std::to_string(limits[2 * v]) + ")");
    return JoinWith(held);
}

std::string DescribeFreeRetroStretchVariables(const std::array<std::int32_t, 10>& limits)
{
    std::vector<std::string> free;
    for (std::size_t v = 2; v < kRetroLimitRanges.size(); ++v)
        if (limits[2 * v] < limits[2 * v + 1])
            free.push_back(std::string(1, kRetroLimitRanges[v].letter));
    return JoinWith(free, " or ");
}

std::string DescribeRetroVariablesAtLimits(const std::array<std::int32_t, 10>& limits,
                                           const std::array<float, 5>& values)
{
    // Found values are floats, so 149.995 counts as being at a limit of 150 while 149.9 does not.
    constexpr float kAt = 0.01f;
    std::vector<std::string> atLimit;
    for (std::size_t v = 0; v < kRetroLimitRanges.size(); ++v)
    {
        const CRetroLimitRange& range = kRetroLimitRanges[v];
        const bool angle = v < 3;
        for (const std::int32_t limit : {limits[2 * v], limits[2 * v + 1]})
        {
            // An angle free over half a turn or more is taken to reach every direction of the stretch.
            const bool wraps = angle && limits[2 * v + 1] - limits[2 * v] >= 180;
            // A stretch at 100% is none at all (a shrink is a stretch of the other axes); at 300% it is the
            // most the search may try, and the answer may lie beyond.
            const bool rangeEnd = !angle && limit == range.lowest;
            // Held variables are excluded because they would otherwise be reported at their limit
            // every time. With A limited to 100 to 150, a result of 100 is passed over but 150 is
            // named; an angle limited to -90 to 90 is never named.
            if (limits[2 * v] < limits[2 * v + 1] && !wraps && !rangeEnd &&
                std::fabs(values[v] - static_cast<float>(limit)) <= kAt)
            {
                atLimit.push_back(std::string(1, range.letter) + " (" + std::to_string(limit) + ")");
                // Differing whole limits are at least 1 apart, so a value cannot be close to both.
                break;
            }
        }
    }
    return JoinWith(atLimit);
}
