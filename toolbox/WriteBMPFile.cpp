/*
 * Builds a complete BMP file in memory and hands it to WriteWholeFile in one piece. The picture is
 * checked first, then its padded size, because the headers store that size in 32-bit fields. The
 * headers go in next and the rows follow in stored order, with red and blue swapped and padding
 * added, so the buffer ends at exactly the size the headers announce.
 */
#include "toolbox/WriteBMPFile.h"

#include "toolbox/CRGBImage.h"
#include "toolbox/WriteWholeFile.h"

#include <cstdint>
#include <vector>

namespace
{

constexpr std::uint32_t kPixelOffset = 54; // file header 14 + information header 40, no colour table

// Appends the low 16 bits, least significant byte first, whatever the machine's own byte order;
// higher bits are dropped by the casts.
void PutLittleEndian16(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutLittleEndian32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    // The low half goes first: 54 (0x00000036) becomes the bytes 36 00 00 00.
    PutLittleEndian16(bytes, value & 0xFFFF);
    PutLittleEndian16(bytes, value >> 16);
}

void PutHeaders(std::vector<std::uint8_t>& bytes, const CRGBImage& image, std::uint32_t imageSize)
{
    bytes.push_back('B');
    bytes.push_back('M');
    PutLittleEndian32(bytes, kPixelOffset + imageSize); // file size
    PutLittleEndian32(bytes, 0);                        // two reserved words
    PutLittleEndian32(bytes, kPixelOffset);
    PutLittleEndian32(bytes, 40); // information header size
    PutLittleEndian32(bytes, static_cast<std::uint32_t>(image.GetWidth()));
    PutLittleEndian32(bytes, static_cast<std::uint32_t>(image.GetHeight())); // positive: bottom-up
    PutLittleEndian16(bytes, 1);                                             // planes
    PutLittleEndian16(bytes, 24);                                            // bits per pixel
    PutLittleEndian32(bytes, 0);                                             // BI_RGB
    PutLittleEndian32(bytes, imageSize);
    for (int i = 0; i < 4; ++i) // resolution x and y, colours used, colours important
        PutLittleEndian32(bytes, 0);
}

} // namespace

bool WriteBMPFile(const std::string& path, const CRGBImage& image, std::string& error)
{
    if (!image.HasPixels() || image.GetWidth() == 0 || image.GetHeight() == 0)
    {
        error = path + ": there is no picture to write.";
        return false;
    }
    std::size_t width = static_cast<std::size_t>(image.GetWidth());
    // Rounds up to a multiple of 4: width 5 gives 15 bytes of pixels and (15 + 3) / 4 * 4 = 16 per
    // row.
    std::size_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::size_t imageSize = rowBytes * static_cast<std::size_t>(image.GetHeight());
    // Must come before the casts to 32 bits below. Subtracting the headers from the limit leaves
    // room for them in the file size field, so the rows may take at most 4294967241 bytes.
    if (imageSize > UINT32_MAX - kPixelOffset)
    {
        error = path + ": a " + std::to_string(image.GetWidth()) + " x " + std::to_string(image.GetHeight()) +
                " picture is too large for a BMP file.";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kPixelOffset + imageSize);
    PutHeaders(bytes, image, static_cast<std::uint32_t>(imageSize));
    std::span<const std::uint8_t> pixels = image.GetPixels();
    for (int row = 0; row < image.GetHeight(); ++row) // both keep the bottom row first
    {
        const std::uint8_t* rgb = pixels.data() + static_cast<std::size_t>(row) * width * 3;
        for (std::size_t x = 0; x < width; ++x, rgb += 3)
        {
            bytes.push_back(rgb[2]);
            bytes.push_back(rgb[1]);
            bytes.push_back(rgb[0]);
        }
        // Zero to three padding bytes; for width 5 it is 16 - 15 = 1.
        bytes.resize(bytes.size() + rowBytes - width * 3, 0);
    }
    return WriteWholeFile(path, bytes, error);
}
