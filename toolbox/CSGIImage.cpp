/*
 * Keeps the header bytes as the one record of the picture's size. The constructor writes the fixed
 * fields, Create fills the pixels and then rewrites width and height, and the two getters decode
 * those fields again. Numbers pass through the helpers byte by byte, so the header is the same
 * whatever the machine's byte order.
 */
#include "toolbox/CSGIImage.h"

namespace
{

void PutBigEndian16(std::uint8_t* at, unsigned value)
{
    // 474 is 0x01DA, so it is stored as 0x01, 0xDA.
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

void PutBigEndian32(std::uint8_t* at, std::uint32_t value)
{
    PutBigEndian16(at, value >> 16);
    PutBigEndian16(at + 2, value & 0xFFFF);
}

int GetBigEndian16(const std::uint8_t* at)
{
    return (at[0] << 8) | at[1];
}

// Header offsets.
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kStorageAt = 2;
constexpr std::size_t kBytesPerChannelAt = 3;
constexpr std::size_t kDimensionAt = 4;
constexpr std::size_t kWidthAt = 6;
constexpr std::size_t kHeightAt = 8;
constexpr std::size_t kChannelsAt = 10;
constexpr std::size_t kMinimumAt = 12;
constexpr std::size_t kMaximumAt = 16;
constexpr std::size_t kColourMapAt = 104;

constexpr int kMaxSize = 65535;

} // namespace

CSGIImage::CSGIImage()
{
    PutBigEndian16(&m_header[kMagicAt], 474);
    m_header[kStorageAt] = 0;
    m_header[kBytesPerChannelAt] = 1;
    PutBigEndian16(&m_header[kDimensionAt], 3);
    PutBigEndian16(&m_header[kChannelsAt], 3);
    PutBigEndian32(&m_header[kMinimumAt], 0);
    PutBigEndian32(&m_header[kMaximumAt], 255);
    PutBigEndian32(&m_header[kColourMapAt], 0);
}

bool CSGIImage::Create(int width, int height, const std::uint8_t* pixels)
{
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize)
        return false;
    // Widened before multiplying: 65535 * 65535 * 3 does not fit a 32-bit int.
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (pixels)
        m_pixels.assign(pixels, pixels + count);
    else
        m_pixels.assign(count, 0);
    // Written after the pixels, so a failed allocation leaves the old size in the header.
    PutBigEndian16(&m_header[kWidthAt], static_cast<unsigned>(width));
    PutBigEndian16(&m_header[kHeightAt], static_cast<unsigned>(height));
    m_hasPixels = true;
    return true;
}

int CSGIImage::GetWidth() const
{
    return GetBigEndian16(&m_header[kWidthAt]);
}

int CSGIImage::GetHeight() const
{
    return GetBigEndian16(&m_header[kHeightAt]);
}
