#pragma once

#include <array>

// Where a mesh pane draws its warnings over the picture, in overlay pixels (origin at the bottom left,
// y up), for text of 20-pixel lines whose glyphs reach 11 pixels above their baseline and 2 below.
struct CWarningTextBox
{
    float left = 0.0f;          // x at which every line starts
    int width = 0;              // pixels a line may take from left
    float firstBaseline = 0.0f; // y of the first line; each next one is a line lower
    int rows = 0;               // lines that fit from the first down to the bottom of the box
};

// The warnings' box inside the on-screen rectangle of the pane's grid box, `gridBox` = min x, max x, min y,
// max y in overlay pixels, less a padding of kWarningPadding; cut to the pane of the given size less its
// margin of kWarningMargin on the left, right and top, the `linesAtTop` lines drawn from the pane's top
// margin down (the note of a failed load) and the specimen name's line at the bottom. A grid
// box narrower than kMinimumWarningWidth or lower than kMinimumWarningRows lines is widened to them (to
// the right and downwards first) as far as the pane allows; a rectangle that is not finite (no picture
// yet) gives the whole pane less its margins. Never negative sizes.
CWarningTextBox ComputeWarningTextBox(const std::array<float, 4>& gridBox, int paneWidth, int paneHeight,
                                      int linesAtTop = 0);

constexpr int kWarningPadding = 4;
constexpr int kWarningMargin = 10;
constexpr int kMinimumWarningWidth = 100;
constexpr int kMinimumWarningRows = 3;
