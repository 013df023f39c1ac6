#pragma once

#include <cstdint>
#include <span>
#include <string>

class CRGBImage;

// Reads an SGI image file (".rgb") into a picture: uncompressed, one byte per channel, one to four
// channels (grey is copied into red, green and blue; a fourth, alpha, channel is left out), as the
// program's captures write it. Rows are kept bottom row first, as the file and CRGBImage hold them.
// In:  bytes - the whole file; name - the file's name for messages.
// Out: picture - replaced by the image (comment kept); unchanged on failure.
//      error - on failure, one sentence naming the file and what is wrong.
// Returns false for another magic number, run-length encoded or 2-byte channels (refused by name), a width
// or height of 0, or a file shorter than its pixels.
bool ReadSGIImageData(std::span<const std::uint8_t> bytes, const std::string& name, CRGBImage& picture,
                      std::string& error);

// The same from a file. Out: error - also when the file cannot be read.
bool ReadSGIImage(const std::string& path, CRGBImage& picture, std::string& error);
