#pragma once

#include <string>

class CRGBImage;

// Writes an RGB picture as a BMP file: a 14-byte file header ("BM", the file size, pixel offset 54), a
// 40-byte information header (24 bits per pixel, uncompressed BI_RGB, rows bottom-up) and no colour table,
// then the rows from the bottom row up, blue, green, red per pixel, each row padded with zeros to a
// multiple of 4 bytes. The file is replaced as a whole (see WriteWholeFile).
// In:  path - the file; image - the picture.
// Out: error - on failure, one sentence naming the file and what went wrong.
// Returns false when the image holds no pixels or has width or height 0, when the file would exceed
// the 4 GiB that a BMP file can describe, or when the file cannot be written.
bool WriteBMPFile(const std::string& path, const CRGBImage& image, std::string& error);
