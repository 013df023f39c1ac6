/*
 * Makes random identifiers and prints them as lower-case hex; one random engine serves every
 * thread.
 */
#include "platform/Guid.h"

#include <mutex>
#include <random>

namespace Platform
{

std::string CGuid::ToString() const
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        // Dashes before these bytes give groups of 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

CGuid NewGuid()
{
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    CGuid guid;
    {
        // The engine changes its state on each draw, so concurrent callers must take turns.
        std::lock_guard<std::mutex> guard(mutex);
        for (std::size_t i = 0; i < guid.bytes.size(); i += 8)
        {
            std::uint64_t value = engine();
            for (std::size_t k = 0; k < 8; ++k)
                guid.bytes[i + k] = static_cast<std::uint8_t>(value >> (8 * k));
        }
    }
    // The masks keep the random low bits: 0xAB here becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    guid.bytes[6] = static_cast<std::uint8_t>((guid.bytes[6] & 0x0F) | 0x40); // version 4
    guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return guid;
}

} // namespace Platform
