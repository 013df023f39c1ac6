/*
 * Converts between the bottom-up rows held in memory and the top-down rows of PPM files. Reading
 * goes from path to bytes to a decoded picture, and the members change only after each step has
 * succeeded. Writing gathers the header and rows in one buffer and hands it over in a single call.
 */
#include "toolbox/CRGBImage.h"

#include "toolbox/PpmDecoder.h"
#include "toolbox/ReadWholeFile.h"
#include "toolbox/WriteWholeFile.h"

#include <algorithm>

namespace
{

// The comment line of a written PPM file holds at most this many characters of the comment.
constexpr std::size_t kMaxPpmCommentLength = 23;

void AppendText(std::vector<std::uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

} // namespace

bool CRGBImage::Create(int width, int height, const std::string& comment, const std::uint8_t* pixels)
{
    if (width < 0 || height < 0)
        return false;
    // Both factors are widened before multiplying, because the product can exceed an int: 30000 x
    // 30000 pixels need 2,700,000,000 bytes.
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (pixels)
        m_pixels.assign(pixels, pixels + count);
    else
        m_pixels.assign(count, 0);
    m_width = width;
    m_height = height;
    m_comment = comment;
    m_hasPixels = true;
    return true;
}

bool CRGBImage::ReadPPM(const std::string& path)
{
    std::string error;
    return ReadPPM(path, error);
}

bool CRGBImage::ReadPPM(const std::string& path, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    return ReadPPMData(bytes, path, error);
}

bool CRGBImage::ReadPPMData(std::span<const std::uint8_t> bytes, const std::string& name, std::string& error)
{
    CPpmPicture picture;
    if (!DecodePpm(bytes, name, picture, error))
        return false;
    // The file holds the top row first; the image keeps the bottom row first.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    std::uint8_t* top = picture.pixels.data();
    // Swaps the outermost rows and moves inwards until the pointers meet. With 3 rows, rows 0 and
    // 2 change places and row 1 stays.
    std::uint8_t* bottom = top + static_cast<std::size_t>(picture.height - 1) * rowBytes;
    for (; top < bottom; top += rowBytes, bottom -= rowBytes)
        std::swap_ranges(top, top + rowBytes, bottom);
    // Takes over the decoded buffer without copying it, after the flip has been done in place.
    m_pixels = std::move(picture.pixels);
    m_width = picture.width;
    m_height = picture.height;
    m_hasPixels = true;
    return true;
}

bool CRGBImage::WritePPM(const std::string& path) const
{
    std::string error;
    return WritePPM(path, error);
}

bool CRGBImage::WritePPM(const std::string& path, std::string& error) const
{
    if (!m_hasPixels || m_width == 0 || m_height == 0)
    {
        error = path + ": there is no picture to write.";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    AppendText(bytes, "P6\n# " + m_comment.substr(0, kMaxPpmCommentLength) + "\n");
    AppendText(bytes, std::to_string(m_width) + " " + std::to_string(m_height) + " 255\n");
    std::size_t rowBytes = static_cast<std::size_t>(m_width) * 3;
    // The last stored row is the top of the picture, so it goes out first. row must be signed, or
    // the test row >= 0 would never end the loop.
    for (int row = m_height - 1; row >= 0; --row)
    {
        auto begin = m_pixels.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
        bytes.insert(bytes.end(), begin, begin + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return WriteWholeFile(path, bytes, error);
}
