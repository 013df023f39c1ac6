#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Platform
{

// A 128-bit identifier, generated at random (RFC 4122 version 4).
struct CGuid
{
    std::array<std::uint8_t, 16> bytes{};

    // Text form "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower-case hexadecimal, 36 characters.
    std::string ToString() const;

    bool operator==(const CGuid&) const = default;
};

// A new random GUID from the system's entropy source.
CGuid NewGuid();

} // namespace Platform
