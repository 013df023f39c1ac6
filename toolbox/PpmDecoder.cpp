/*
 * Turns the bytes of a PPM file into 8-bit red, green and blue samples. DecodePpm runs the steps
 * in order: ReadHeader checks the signature and reads the three numbers, then one of two sample
 * decoders fills a local buffer, which reaches the caller's picture only on success. One
 * CPpmNumberReader serves header and plain samples alike, and its position carries over from the
 * first to the second. Each step that fails writes the error sentence itself and returns false,
 * which the callers pass on.
 */
#include "toolbox/PpmDecoder.h"

#include <climits>

namespace
{

// The largest value that fits the two bytes a binary sample can take.
constexpr int kLargestMaximum = 65535;

bool IsPpmSpace(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the decimal numbers of a PPM file; blanks, line ends and comments ("#" to the end of the line)
// may stand before each of them.
class CPpmNumberReader
{
public:
    // Keeps a view of the bytes and a reference to name, so both must outlive the reader.
    CPpmNumberReader(std::span<const std::uint8_t> bytes, const std::string& name)
        : m_bytes(bytes), m_name(name)
    {
    }

    // Next reports only the kind of failure and leaves the wording to Describe, so that the text
    // for a sample's name is built only when it is needed.
    enum class Status
    {
        Ok,
        Missing,
        TooLarge
    };

    // The next number, after any blanks, line ends and comments.
    Status Next(int& value)
    {
        SkipSpaceAndComments();
        // A sign is not a digit, so "-5" is Missing and no number read here is negative. value
        // stays unchanged on either failure.
        if (m_position >= m_bytes.size() || m_bytes[m_position] < '0' || m_bytes[m_position] > '9')
            return Status::Missing;
        long long number = 0;
        while (m_position < m_bytes.size() && m_bytes[m_position] >= '0' && m_bytes[m_position] <= '9')
        {
            number = number * 10 + (m_bytes[m_position++] - '0');
            // Tested after each digit, so number stays below about ten times INT_MAX and cannot
            // overflow long long, however many digits the file holds.
            if (number > INT_MAX)
                return Status::TooLarge;
        }
        value = static_cast<int>(number);
        return Status::Ok;
    }

    // The message for a number that Next could not read; what names the number.
    std::string Describe(Status status, const std::string& what) const
    {
        // The byte in the message is where Next stopped: at the unexpected byte for a missing
        // number, just past the digit that exceeded the limit for one that is too large.
        if (status == Status::TooLarge)
            return Where() + "the " + what + " is too large.";
        return Where() + "expected the " + what + " as a decimal number.";
    }

    bool ReadNumber(const std::string& what, int& value, std::string& error)
    {
        const Status status = Next(value);
        if (status == Status::Ok)
            return true;
        error = Describe(status, what);
        return false;
    }

    // The one blank or line end that separates the maximum value from binary samples.
    bool ReadSeparator(std::string& error)
    {
        // Takes exactly one byte and no comment: the next byte is already a sample, and a sample
        // may have the value of a blank or of "#".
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
        // Loops because blanks and comments may alternate. A comment is skipped up to its line
        // end, which the next round takes as a blank; a comment that runs to the end of the file
        // ends the loop.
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

    std::string Where() const { return m_name + ": at byte " + std::to_string(m_position) + ", "; }

    std::span<const std::uint8_t> m_bytes;
    const std::string& m_name;
    std::size_t m_position = 0;
};

// The numbers are ints as read; after ReadHeader succeeds, width and height are at least 1 and
// maximum lies in 1 .. 65535.
struct CPpmHeader
{
    bool plain = false;
    int width = 0;
    int height = 0;
    int maximum = 0;
};

// Leaves reader at the first byte after the header, where the sample decoders go on. For a plain
// file that is right after the maximum value's last digit, since Next skips the blank before the
// first sample.
bool ReadHeader(std::span<const std::uint8_t> bytes, const std::string& name, CPpmNumberReader& reader,
                CPpmHeader& header, std::string& error)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '3'))
    {
        error = name + ": the file does not begin with \"P6\" or \"P3\" (a PPM picture).";
        return false;
    }
    header.plain = bytes[1] == '3';
    // Past the two signature bytes, which are no number and would otherwise make the first read
    // fail.
    reader.SetPosition(2);
    if (!reader.ReadNumber("width", header.width, error) ||
        !reader.ReadNumber("height", header.height, error) ||
        !reader.ReadNumber("maximum value", header.maximum, error))
        return false;
    if (!header.plain && !reader.ReadSeparator(error))
        return false;
    if (header.width == 0 || header.height == 0)
    {
        error = name + ": the picture size " + std::to_string(header.width) + " x " +
                std::to_string(header.height) + " holds no pixels.";
        return false;
    }
    if (header.maximum < 1 || header.maximum > kLargestMaximum)
    {
        error = name + ": the maximum value is " + std::to_string(header.maximum) +
                ", but it must lie in 1 .. " + std::to_string(kLargestMaximum) + ".";
        return false;
    }
    return true;
}

// The byte of a sample of 0 .. maximum on the scale 0 .. 255, rounded.
std::uint8_t ScaleSample(unsigned sample, unsigned maximum)
{
    // Adding half the maximum before dividing rounds to nearest: 1 of 2 gives (255 + 1) / 2 = 128.
    // The caller must have checked sample <= maximum, which keeps the result within 255; the
    // largest product, 65535 * 255, fits 32 bits.
    return static_cast<std::uint8_t>((sample * 255u + maximum / 2) / maximum);
}

// Samples run through the channels, then the pixels, then the rows. For width 2, index 7 is pixel
// 7 / 3 = 2 and channel 1, so "green value of pixel 0 in row 1"; both counts start at 0.
std::string SampleName(std::size_t index, int width)
{
    static const char* const kChannels[] = {"red", "green", "blue"};
    const std::size_t pixel = index / 3;
    return std::string(kChannels[index % 3]) + " value of pixel " +
           std::to_string(pixel % static_cast<std::size_t>(width)) + " in row " +
           std::to_string(pixel / static_cast<std::size_t>(width));
}

// Always returns false, so that a decoder can report and fail in one statement.
bool SampleTooLarge(const std::string& name, std::size_t index, const CPpmHeader& header, unsigned sample,
                    std::string& error)
{
    error = name + ": the " + SampleName(index, header.width) + " is " + std::to_string(sample) +
            ", above the maximum value " + std::to_string(header.maximum) + ".";
    return false;
}

bool DecodeBinarySamples(std::span<const std::uint8_t> bytes, const std::string& name, std::size_t start,
                         const CPpmHeader& header, std::size_t samples, std::vector<std::uint8_t>& pixels,
                         std::string& error)
{
    const std::size_t sampleBytes = header.maximum > 255 ? 2 : 1;
    const std::size_t available = bytes.size() - start;
    // Compared before the buffer is sized, so that a short file with a huge size in its header
    // does not cause a huge allocation. Bytes beyond the last sample are ignored.
    if (available / sampleBytes < samples)
    {
        // samples * sampleBytes fits: samples is at most 3 * (2^31 - 1)^2.
        error = name + ": a " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                " picture needs " + std::to_string(samples * sampleBytes) +
                " pixel bytes, but the file holds " + std::to_string(available) + ".";
        return false;
    }
    pixels.resize(samples);
    const std::uint8_t* source = bytes.data() + start;
    const unsigned maximum = static_cast<unsigned>(header.maximum);
    for (std::size_t i = 0; i < samples; ++i, source += sampleBytes)
    {
        // The first of two bytes is the more significant: 1 and 2 give 258.
        const unsigned sample = sampleBytes == 2 ? (source[0] << 8u) | source[1] : source[0];
        if (sample > maximum)
            return SampleTooLarge(name, i, header, sample, error);
        pixels[i] = ScaleSample(sample, maximum);
    }
    return true;
}

bool DecodePlainSamples(std::span<const std::uint8_t> bytes, const std::string& name,
                        CPpmNumberReader& reader, const CPpmHeader& header, std::size_t samples,
                        std::vector<std::uint8_t>& pixels, std::string& error)
{
    // Every sample takes a digit and a separator, but the last one may end the file.
    const std::size_t available = bytes.size() - reader.GetPosition();
    // The least text for n values is 2n - 1 bytes: 23 bytes can hold (23 + 1) / 2 = 12 values, 22
    // bytes only 11. This is only a lower bound, so Next can still run out of numbers below.
    if ((available + 1) / 2 < samples)
    {
        error = name + ": a " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                " picture needs " + std::to_string(samples) + " values, more than the " +
                std::to_string(available) + " bytes after the header can hold.";
        return false;
    }
    pixels.resize(samples);
    const unsigned maximum = static_cast<unsigned>(header.maximum);
    for (std::size_t i = 0; i < samples; ++i)
    {
        int sample = 0;
        const CPpmNumberReader::Status status = reader.Next(sample);
        if (status != CPpmNumberReader::Status::Ok)
        {
            error = reader.Describe(status, SampleName(i, header.width));
            return false;
        }
        if (static_cast<unsigned>(sample) > maximum)
            return SampleTooLarge(name, i, header, static_cast<unsigned>(sample), error);
        pixels[i] = ScaleSample(static_cast<unsigned>(sample), maximum);
    }
    return true;
}

} // namespace

bool DecodePpm(std::span<const std::uint8_t> bytes, const std::string& name, CPpmPicture& picture,
               std::string& error)
{
    CPpmNumberReader reader(bytes, name);
    CPpmHeader header;
    if (!ReadHeader(bytes, name, reader, header, error))
        return false;
    // Widened before multiplying, since the product of two ints can exceed int. With a 64-bit
    // size_t even two factors of 2^31 - 1 times 3 fit.
    const std::size_t samples =
        static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) * 3;
    // Decoded apart from picture, because a decoder can fail after filling part of the buffer and
    // picture must then be unchanged.
    std::vector<std::uint8_t> pixels;
    const bool decoded =
        header.plain ? DecodePlainSamples(bytes, name, reader, header, samples, pixels, error)
                     : DecodeBinarySamples(bytes, name, reader.GetPosition(), header, samples, pixels, error);
    if (!decoded)
        return false;
    picture.width = header.width;
    picture.height = header.height;
    picture.pixels = std::move(pixels);
    return true;
}
