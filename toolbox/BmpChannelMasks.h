#pragma once

#include <cstdint>
#include <string>

// Where red, green and blue lie in a 16- or 32-bit BMP pixel: one mask per channel, each a single run of
// bits. A channel of n bits is scaled from 0 .. 2^n - 1 to 0 .. 255 (rounded). Bits outside the three
// masks (alpha, or unused) are ignored.
class CBmpChannelMasks
{
public:
    // The masks that BI_RGB implies for 32 bits per pixel: 8 bits each, red highest.
    CBmpChannelMasks() = default;
    // The masks that BI_RGB implies for 16 bits per pixel: 5 bits each, red highest.
    static CBmpChannelMasks FiveFiveFive();

    // Takes the red, green and blue masks of a BI_BITFIELDS picture of bitCount (16 or 32) bits per pixel.
    // Out: why - on failure, a sentence saying which mask is wrong and how.
    // Returns false, changing nothing, when a mask is 0, is not one run of bits, has bits above bitCount,
    // or shares bits with another.
    bool Set(const std::uint32_t masks[3], unsigned bitCount, std::string& why);

    // The red, green and blue bytes of a pixel, written to rgb[0 .. 2].
    void Decode(std::uint32_t pixel, std::uint8_t* rgb) const
    {
        for (int c = 0; c < 3; ++c)
        {
            const std::uint64_t value = (pixel & m_mask[c]) >> m_shift[c];
            rgb[c] = static_cast<std::uint8_t>((value * 255 + m_largest[c] / 2) / m_largest[c]);
        }
    }

private:
    CBmpChannelMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue);

    std::uint32_t m_mask[3] = {0xFF0000, 0xFF00, 0xFF};
    unsigned m_shift[3] = {16, 8, 0};
    std::uint64_t m_largest[3] = {255, 255, 255}; // the channel's largest value, mask >> shift
};
