#pragma once

#include <cstdint>
#include <span>
#include <string>

class CRGBImage;

// Reads a BMP file into an RGB picture. Read are uncompressed (BI_RGB) pictures of 1, 4 or 8 bits per
// pixel with a colour table, and of 16 (5 bits per channel), 24 or 32 bits per pixel, and pictures of 16
// or 32 bits per pixel with colour masks (BI_BITFIELDS, see CBmpChannelMasks; an alpha channel is
// dropped), stored bottom-up or top-down, behind an information header of 40, 52, 56, 108 or 124 bytes.
// The pixels are found at the file header's pixel offset. The picture keeps its comment text.
// In:  path - the file.
// Out: image - the picture, bottom row first; unchanged on failure.
//      error - on failure, one sentence naming the file, the place and what was expected.
// Returns false when the file cannot be read, does not begin with "BM", is compressed or of a form not
// listed above (named in the error), has a colour mask that is empty, not one run of bits, wider than a
// pixel or overlapping another, or when a header field, the colour masks or table or the pixel rows do
// not fit the file, or a pixel uses a colour the table lacks.
bool ReadBMPFile(const std::string& path, CRGBImage& image, std::string& error);

// ReadBMPFile over the bytes of a file already in memory; name is used in messages only.
bool ReadBMPData(std::span<const std::uint8_t> bytes, const std::string& name, CRGBImage& image,
                 std::string& error);
