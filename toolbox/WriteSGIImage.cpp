/*
 * Writes the stored header unchanged, then splits the interleaved pixels into three colour planes,
 * and passes the whole buffer to WriteWholeFile.
 */
#include "toolbox/WriteSGIImage.h"

#include "toolbox/CSGIImage.h"
#include "toolbox/WriteWholeFile.h"

#include <cstdint>
#include <vector>

bool WriteSGIImage(const CSGIImage& image, const std::string& path, std::string& error)
{
    if (!image.HasPixels())
    {
        error = path + ": there is no picture to write.";
        return false;
    }
    const auto& header = image.GetHeader();
    std::span<const std::uint8_t> pixels = image.GetPixels();
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    // Splitting only reorders bytes, so this is the exact final size: R0 G0 B0 R1 G1 B1 becomes R0
    // R1 G0 G1 B0 B1.
    bytes.reserve(header.size() + pixels.size());
    // Planar: all red bytes, then all green, then all blue, each plane bottom row first as stored.
    for (std::size_t channel = 0; channel < 3; ++channel)
        for (std::size_t i = channel; i < pixels.size(); i += 3)
            bytes.push_back(pixels[i]);
    return WriteWholeFile(path, bytes, error);
}

// For callers that need no reason: the error sentence is dropped.
bool WriteSGIImage(const CSGIImage& image, const std::string& path)
{
    std::string error;
    return WriteSGIImage(image, path, error);
}
