#pragma once

#include <array>

// The size of a line of text on the screen, in pixels: its width and how far it reaches above and below
// its baseline.
struct CScreenTextBox
{
    float width = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
};

// Where a screen-aligned label goes at the free end of an arrow: its text box lies on the side of that end
// away from the arrow, gap pixels from it, so that neither covers the other. An arrow shorter than a pixel
// on the screen (seen end-on, or of no length) puts the box above and to the right of the end.
// In:  arrowX, arrowY - the arrow on the screen, from its free end towards its head, in pixels (x right,
//      y up); box - the text's size; gap - pixels between the end and the box (0 or more).
// Returns the offset in pixels from the free end to the left end of the text's baseline.
std::array<float, 2> PlaceLabelBesideArrow(float arrowX, float arrowY, const CScreenTextBox& box, float gap);
