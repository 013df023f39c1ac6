/*
 * Decodes an uncompressed SGI image by checking the fixed header field by field, then interleaving
 * its separate colour planes into RGB triples. Each check protects the ones after it: the length
 * test comes before any header byte is read, and the size test before any pixel is. ReadSGIImage
 * only loads the bytes and passes the path on as the name for messages.
 */
#include "toolbox/ReadSGIImage.h"

#include "toolbox/CRGBImage.h"
#include "toolbox/ReadWholeFile.h"

#include <vector>

namespace
{

constexpr std::size_t kHeaderSize = 512;

// SGI headers store the high byte first: 0x01 0xDA gives 1 x 256 + 218 = 474, the magic number
// tested below.
unsigned BigEndian16(const std::uint8_t* at)
{
    return static_cast<unsigned>(at[0]) << 8 | at[1];
}

} // namespace

bool ReadSGIImageData(std::span<const std::uint8_t> bytes, const std::string& name, CRGBImage& picture,
                      std::string& error)
{
    if (bytes.size() < kHeaderSize || BigEndian16(bytes.data()) != 474)
    {
        error = name + ": the file is not an SGI image (no SGI header).";
        return false;
    }
    if (bytes[2] != 0)
    {
        error = name + ": run-length encoded SGI images cannot be read; only uncompressed ones can.";
        return false;
    }
    if (bytes[3] != 1)
    {
        error = name + ": SGI images of " + std::to_string(bytes[3]) +
                " bytes per channel cannot be read; only 1 byte per channel can.";
        return false;
    }
    const unsigned dimension = BigEndian16(bytes.data() + 4);
    const std::size_t width = BigEndian16(bytes.data() + 6);
    // Header fields beyond the stated dimension are ignored and count as 1, so a two-dimensional
    // image is a single grey channel.
    const std::size_t height = dimension >= 2 ? BigEndian16(bytes.data() + 8) : 1;
    const std::size_t channels = dimension >= 3 ? BigEndian16(bytes.data() + 10) : 1;
    if (dimension < 1 || dimension > 3 || width == 0 || height == 0 || channels == 0 || channels > 4)
    {
        error = name + ": the SGI image's size (" + std::to_string(width) + " x " + std::to_string(height) +
                ", " + std::to_string(channels) + " channels) cannot be read.";
        return false;
    }
    const std::size_t plane = width * height;
    // The subtraction cannot wrap, because the size was found to be at least kHeaderSize above.
    // Bytes after the last plane are accepted and ignored.
    if (bytes.size() - kHeaderSize < plane * channels)
    {
        error = name + ": the file ends before the last of the image's " + std::to_string(plane * channels) +
                " bytes of pixels.";
        return false;
    }
    // Planar channels, each bottom row first; grey fills all three colours, alpha is left out.
    std::vector<std::uint8_t> pixels(plane * 3);
    const std::uint8_t* data = bytes.data() + kHeaderSize;
    // With one or two channels plane 0 feeds all three colours. With three channels and a plane of
    // 6 pixels, the green of pixel 2 comes from data[6 + 2] and goes to pixels[2 * 3 + 1].
    for (std::size_t c = 0; c < 3; ++c)
    {
        const std::uint8_t* source = data + (channels >= 3 ? c : 0) * plane;
        for (std::size_t i = 0; i < plane; ++i)
            pixels[i * 3 + c] = source[i];
    }
    // Built aside with the old picture's comment, so a failed Create leaves the caller's picture
    // as it was.
    CRGBImage read;
    if (!read.Create(static_cast<int>(width), static_cast<int>(height), picture.GetComment(), pixels.data()))
    {
        error = name + ": the image could not be held in memory.";
        return false;
    }
    picture = std::move(read);
    return true;
}

bool ReadSGIImage(const std::string& path, CRGBImage& picture, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(path, bytes, error) && ReadSGIImageData(bytes, path, picture, error);
}
