/*
 * Turns the grid box's screen rectangle into a start x, a width, a first baseline and a row count
 * for text. The rectangle is first padded and cut to the pane, then enlarged to the minimum size
 * where the pane has room, and only then measured.
 */
#include "editor/ComputeWarningTextBox.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kLinePixels = 20.0f;
constexpr float kAscent = 11.0f;
constexpr float kDescent = 2.0f;
// The specimen's name is drawn with its baseline here; the warnings stay a line above it.
constexpr float kNameBaseline = 10.0f;
} // namespace

CWarningTextBox ComputeWarningTextBox(const std::array<float, 4>& gridBox, int paneWidth, int paneHeight,
                                      int linesAtTop)
{
    const float margin = static_cast<float>(kWarningMargin);
    const float paneLeft = margin;
    const float paneRight = std::max(paneLeft, static_cast<float>(paneWidth) - margin);
    // The highest first baseline: a 400-pixel pane with no lines at the top gives 400 - 10 - 11 =
    // 379, and one line there lowers it to 359.
    const float paneTop = std::max(0.0f, static_cast<float>(paneHeight) - margin - kAscent -
                                             kLinePixels * static_cast<float>(std::max(linesAtTop, 0)));
    const float paneBottom = kNameBaseline + kLinePixels;
    const bool finite =
        std::all_of(gridBox.begin(), gridBox.end(), [](float v) { return std::isfinite(v); }) &&
        gridBox[0] <= gridBox[1] && gridBox[2] <= gridBox[3];
    const float pad = static_cast<float>(kWarningPadding);
    float left = finite ? std::clamp(gridBox[0] + pad, paneLeft, paneRight) : paneLeft;
    float right = finite ? std::clamp(gridBox[1] - pad, left, paneRight) : paneRight;
    float top = finite ? std::min(gridBox[3] - pad - kAscent, paneTop) : paneTop;
    float bottom = finite ? std::max(gridBox[2] + pad + kDescent, paneBottom) : paneBottom;

    const float minimumWidth = static_cast<float>(kMinimumWarningWidth);
    // Growth goes right up to the pane's margin, and what is still lacking is taken on the left:
    // in a pane 300 wide, left 250 and right 260 become 190 and 290.
    right = std::max(right, std::min(left + minimumWidth, paneRight));
    left = std::min(left, std::max(right - minimumWidth, paneLeft));
    const float minimumDrop = (kMinimumWarningRows - 1) * kLinePixels;
    top = std::min(std::max(top, bottom), paneTop);
    bottom = std::min(bottom, std::max(top - minimumDrop, paneBottom));
    top = std::max(top, std::min(bottom + minimumDrop, paneTop));

    CWarningTextBox box;
    box.left = left;
    box.width = static_cast<int>(std::max(0.0f, right - left));
    box.firstBaseline = top;
    // Baselines 349 apart hold floor(17.45) + 1 = 18 rows, as the first row needs no step; a pane
    // too low for one line leaves top under bottom and gets 0.
    box.rows = top < bottom ? 0 : static_cast<int>(std::floor((top - bottom) / kLinePixels)) + 1;
    return box;
}
