#pragma once

#include "toolbox/CVector.h"

#include <string_view>

// Draws UTF-8 text in the built-in 8 x 13 bitmap font (GetBitmapFontGlyph) from the raster position
// (x, y, z), each glyph 2 pixels below the raster position and 10 pixels after the one before. A carriage
// return sets the raster position to (x, the current raster y, z); a line feed moves it 20 pixels down and
// a tab 40 pixels right. Those three read the raster position in window coordinates and set it back as
// object coordinates, so they move by pixels only under a pixel projection. Other control characters
// draw nothing and do not move; a character the font lacks (or a byte that is not UTF-8) is drawn as the
// replacement mark, so that no letter of a name vanishes. Colour is the current raster colour. Needs a
// current GL context; the pixel unpacking state is restored.
void DrawBitmapText(std::string_view text, float x, float y, float z);

// How many characters of DrawBitmapText fit on a line that starts left pixels from a window's left edge
// and keeps as much room from its right edge, in a window widthPixels wide; 0 when none does.
int BitmapTextColumns(int widthPixels, int left);

// DrawBitmapText at the vector's x, y, z.
void DrawBitmapTextAt(std::string_view text, const Toolbox::CVector<float>& at);
