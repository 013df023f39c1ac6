#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A PPM picture as decoded: its size and three bytes per pixel, red, green, blue, top row first (the
// file's order).
struct CPpmPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Decodes a PPM file, binary ("P6") or plain ("P3"). The width, height and maximum value may be
// separated by blanks or line ends and preceded by comment lines ("#"); one blank or line end separates
// the maximum value from binary samples, which take one byte each for a maximum value up to 255 and two
// (most significant first) above. Plain samples are decimal numbers separated by blanks, line ends or
// comments. Samples are scaled from 0 .. maximum value to 0 .. 255 (rounded).
// In:  bytes - the file; name - for messages.
// Out: picture - on success; unchanged on failure. error - on failure, one sentence naming the file, the
//      place and what was expected.
// Returns false for a file that does not begin with "P6" or "P3", a damaged header, a width or height of
// 0, a maximum value outside 1 .. 65535, fewer samples than the size needs, a plain sample that is not a
// number, or a sample above the maximum value.
bool DecodePpm(std::span<const std::uint8_t> bytes, const std::string& name, CPpmPicture& picture,
               std::string& error);
