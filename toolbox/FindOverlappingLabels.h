#pragma once

#include <optional>
#include <vector>

// A rectangle on the screen, in pixels (x right, y up).
struct CScreenRect
{
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};

// Which labels to leave out so that the text of no two drawn labels overlaps: in list order, a label is
// kept unless its rectangle overlaps (by more than touching) the rectangle of a label kept before it, so
// the earlier label wins. A label without a rectangle is kept and takes no room.
// In:  boxes - one per label, in drawing priority order.
// Returns one flag per label, true for a label to leave out. Cost: labels x kept labels.
std::vector<bool> FindOverlappingLabels(const std::vector<std::optional<CScreenRect>>& boxes);
