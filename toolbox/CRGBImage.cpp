#include "toolbox/CRGBImage.h"

#include "toolbox/ReadWholeFile.h"
#include "toolbox/WriteWholeFile.h"

#include <climits>
#include <cstring>

namespace
{

// The comment line of a written PPM file holds at most this many characters of the comment.
constexpr std::size_t kMaxPpmCommentLength = 23;

bool IsPpmSpace(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the numbers of a PPM header; blanks, line ends and comments ("#" to the end of the line) may
// stand before each of them.
class CPpmHeaderReader
{
public:
    CPpmHeaderReader(std::span<const std::uint8_t> bytes, const std::string& name)
        : m_bytes(bytes), m_name(name)
    {
    }

    bool ReadNumber(const char* what, int& value, std::string& error)
    {
        SkipSpaceAndComments();
        if (m_position >= m_bytes.size() || m_bytes[m_position] < '0' || m_bytes[m_position] > '9')
        {
            error = Where() + "expected the " + what + " as a decimal number.";
            return false;
        }
        long long number = 0;
        while (m_position < m_bytes.size() && m_bytes[m_position] >= '0' && m_bytes[m_position] <= '9')
        {
            number = number * 10 + (m_bytes[m_position++] - '0');
            if (number > INT_MAX)
            {
                error = Where() + "the " + what + " is too large.";
                return false;
            }
        }
        value = static_cast<int>(number);
        return true;
    }

    // The one blank or line end that separates the maximum value from the pixel bytes.
    bool ReadSeparator(std::string& error)
    {
        if (m_position >= m_bytes.size() || !IsPpmSpace(m_bytes[m_position]))
        {
            error = Where() + "expected a line end after the maximum value.";
            return false;
        }
        ++m_position;
        return true;
    }

    std::size_t GetPosition() const { return m_position; }
    void SetPosition(std::size_t position) { m_position = position; }

private:
    void SkipSpaceAndComments()
    {
        while (m_position < m_bytes.size())
        {
            if (IsPpmSpace(m_bytes[m_position]))
                ++m_position;
            else if (m_bytes[m_position] == '#')
                while (m_position < m_bytes.size() && m_bytes[m_position] != '\n')
                    ++m_position;
            else
                break;
        }
    }

    std::string Where() const
    {
        return m_name + ": at byte " + std::to_string(m_position) + " of the header, ";
    }

    std::span<const std::uint8_t> m_bytes;
    const std::string& m_name;
    std::size_t m_position = 0;
};

void AppendText(std::vector<std::uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

} // namespace

bool CRGBImage::Create(int width, int height, const std::string& comment, const std::uint8_t* pixels)
{
    if (width < 0 || height < 0)
        return false;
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
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6')
    {
        error = name + ": the file does not begin with \"P6\" (a binary PPM picture).";
        return false;
    }
    CPpmHeaderReader header(bytes, name);
    header.SetPosition(2);
    int width = 0;
    int height = 0;
    int maximum = 0;
    if (!header.ReadNumber("width", width, error) || !header.ReadNumber("height", height, error) ||
        !header.ReadNumber("maximum value", maximum, error) || !header.ReadSeparator(error))
        return false;
    if (width == 0 || height == 0)
    {
        error = name + ": the picture size " + std::to_string(width) + " x " + std::to_string(height) +
                " holds no pixels.";
        return false;
    }
    if (maximum != 255)
    {
        error = name + ": the maximum value is " + std::to_string(maximum) +
                ", but only 255 (one byte per colour) is supported.";
        return false;
    }
    std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::size_t needed = rowBytes * static_cast<std::size_t>(height);
    std::size_t available = bytes.size() - header.GetPosition();
    if (available < needed)
    {
        error = name + ": a " + std::to_string(width) + " x " + std::to_string(height) + " picture needs " +
                std::to_string(needed) + " pixel bytes, but the file holds " + std::to_string(available) +
                ".";
        return false;
    }
    // The file holds the top row first; the image keeps the bottom row first.
    std::vector<std::uint8_t> pixels(needed);
    const std::uint8_t* source = bytes.data() + header.GetPosition();
    for (int row = 0; row < height; ++row)
        std::memcpy(pixels.data() + (height - 1 - row) * rowBytes, source + row * rowBytes, rowBytes);
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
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
    for (int row = m_height - 1; row >= 0; --row)
    {
        auto begin = m_pixels.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
        bytes.insert(bytes.end(), begin, begin + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return WriteWholeFile(path, bytes, error);
}
