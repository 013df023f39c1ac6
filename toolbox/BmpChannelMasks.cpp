/*
 * Checks three colour masks and derives from each the shift and largest value that Decode needs to
 * scale a channel to a byte. Set tests all three before it replaces the object, so a refusal
 * leaves the old masks in force. The private constructor tests nothing and relies on its callers
 * for that.
 */
#include "toolbox/BmpChannelMasks.h"

#include <bit>
#include <cstdio>

namespace
{

const char* const kChannelNames[3] = {"red", "green", "blue"};

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

CBmpChannelMasks::CBmpChannelMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    const std::uint32_t masks[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
    {
        m_mask[c] = masks[c];
        // The mask must not be 0 here: the count would be 32, too far to shift a 32-bit value.
        m_shift[c] = static_cast<unsigned>(std::countr_zero(masks[c]));
        m_largest[c] = masks[c] >> m_shift[c];
    }
}

CBmpChannelMasks CBmpChannelMasks::FiveFiveFive()
{
    return CBmpChannelMasks(0x7C00, 0x03E0, 0x001F);
}

bool CBmpChannelMasks::Set(const std::uint32_t masks[3], unsigned bitCount, std::string& why)
{
    // Shifting 1u by 32 is undefined, so 32 bits get their own case.
    const std::uint32_t pixelBits = bitCount >= 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1;
    std::uint32_t used = 0;
    for (int c = 0; c < 3; ++c)
    {
        const std::uint32_t mask = masks[c];
        const std::string what = "the " + std::string(kChannelNames[c]) + " colour mask " + Hex(mask);
        if (mask == 0)
        {
            why = what + " selects no bits.";
            return false;
        }
        // Adding 1 to a solid run carries past its top bit: 0x1F & 0x20 is 0, but 0x05 & 0x06
        // leaves 4.
        const std::uint32_t run = mask >> std::countr_zero(mask);
        if ((run & (run + 1)) != 0)
        {
            why = what + " is not one run of bits.";
            return false;
        }
        if ((mask & ~pixelBits) != 0)
        {
            why = what + " has bits outside the " + std::to_string(bitCount) + " bits of a pixel.";
            return false;
        }
        if ((mask & used) != 0)
        {
            why = what + " shares bits with another colour mask.";
            return false;
        }
        used |= mask;
    }
    *this = CBmpChannelMasks(masks[0], masks[1], masks[2]);
    return true;
}
