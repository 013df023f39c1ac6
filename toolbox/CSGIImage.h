#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// An RGB picture behind the 512-byte header of an uncompressed SGI image file: the header (big-endian
// numbers: magic 474, storage 0, 1 byte per channel, dimension 3, width, height, 3 channels, minimum 0,
// maximum 255, colour map 0, all else zero) and the pixels, three bytes per pixel (red, green, blue), the
// bottom row first as in CRGBImage. A new image has width and height 0 in its header and no pixels.
class CSGIImage
{
public:
    static constexpr std::size_t kHeaderSize = 512;

    CSGIImage();

    // Sizes the picture and fills it; width and height go into the header as 16-bit numbers.
    // In:  width, height - pixels, 0..65535;
    //      pixels - width * height * 3 bytes, bottom row first, copied; null fills the picture with zeros.
    // Returns false, changing nothing, when the width or the height is negative or above 65535 (the
    // header could not hold it).
    bool Create(int width, int height, const std::uint8_t* pixels = nullptr);

    bool HasPixels() const { return m_hasPixels; }
    int GetWidth() const;
    int GetHeight() const;

    // The header as it is written to the file.
    const std::array<std::uint8_t, kHeaderSize>& GetHeader() const { return m_header; }

    // width * height * 3 bytes, bottom row first; empty before the first Create.
    std::span<const std::uint8_t> GetPixels() const { return m_pixels; }

private:
    std::array<std::uint8_t, kHeaderSize> m_header{};
    std::vector<std::uint8_t> m_pixels;
    bool m_hasPixels = false;
};
