#include "toolbox/PlaceLabelBesideArrow.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::array<float, 2> PlaceLabelBesideArrow(float arrowX, float arrowY, const CScreenTextBox& box, float gap)
{
    // Away from the arrow, or up and to the right when it has no direction on the screen.
    const float length = std::hypot(arrowX, arrowY);
    const bool endOn = !(length >= 1.0f);
    const float awayX = endOn ? std::sqrt(0.5f) : -arrowX / length;
    const float awayY = endOn ? std::sqrt(0.5f) : -arrowY / length;
    // The box's centre goes along that direction until the box's edge is gap pixels from the end.
    const float halfWidth = std::max(box.width, 0.0f) / 2.0f;
    const float halfHeight = std::max(box.ascent + box.descent, 0.0f) / 2.0f;
    constexpr float kNone = std::numeric_limits<float>::infinity();
    const float alongX = std::abs(awayX) > 1e-6f ? halfWidth / std::abs(awayX) : kNone;
    const float alongY = std::abs(awayY) > 1e-6f ? halfHeight / std::abs(awayY) : kNone;
    const float reach = std::min(alongX, alongY) + std::max(gap, 0.0f);
    const float centreX = awayX * reach;
    const float centreY = awayY * reach;
    // The baseline lies descent above the bottom of the box.
    return {centreX - halfWidth, centreY - halfHeight + std::max(box.descent, 0.0f)};
}
