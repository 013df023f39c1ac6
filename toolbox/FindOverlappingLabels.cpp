/*
 * Makes one greedy pass: each rectangle is tested against the ones kept so far, and a rejected one
 * is not added to them, so it cannot push out a later label.
 */
#include "toolbox/FindOverlappingLabels.h"

namespace
{
bool Overlap(const CScreenRect& a, const CScreenRect& b)
{
    // Strict comparisons: boxes spanning x 0 to 10 and 10 to 20 do not overlap, since 10 < 10
    // fails.
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}
} // namespace

std::vector<bool> FindOverlappingLabels(const std::vector<std::optional<CScreenRect>>& boxes)
{
    std::vector<bool> leftOut(boxes.size(), false);
    std::vector<CScreenRect> kept;
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        if (!boxes[i])
            continue;
        for (const CScreenRect& other : kept)
            if (Overlap(*boxes[i], other))
            {
                leftOut[i] = true;
                break;
            }
        if (!leftOut[i])
            kept.push_back(*boxes[i]);
    }
    return leftOut;
}
