#pragma once

#include <string>

class CSGIImage;

// Writes an uncompressed SGI image file (".rgb"): the 512-byte header, then for each channel (red, green,
// blue) and each row from the bottom row up, that row's bytes of the channel. The file is replaced as a
// whole (see WriteWholeFile).
// In:  image - the picture; path - the file.
// Out: error - on failure, one sentence naming the file and what went wrong.
// Returns false when the image holds no pixels (no Create yet) or the file cannot be written.
bool WriteSGIImage(const CSGIImage& image, const std::string& path, std::string& error);
bool WriteSGIImage(const CSGIImage& image, const std::string& path);
