#pragma once

#include <cstdint>

// The built-in 8 x 13 bitmap font: one glyph for each character code 32 to 126 (32 is blank), and beyond
// ASCII the letters of Latin-1, Latin Extended-A and Greek and the replacement mark U+FFFD, generated from
// DejaVu at build time. A glyph is 13 bytes, one per row from the bottom row up, the most significant bit
// the leftmost pixel; it is drawn 2 pixels below the raster position (rows 0 and 1 hold descenders) and
// advances by 10 pixels.
// In:  code - a Unicode code point.
// Returns the glyph's 13 bytes, or null for a code the font has no glyph for (every control code).
const std::uint8_t* GetBitmapFontGlyph(int code);
