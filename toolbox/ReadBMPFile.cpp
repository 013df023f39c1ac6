/*
 * Checks a BMP file's headers step by step into a CBmpLayout, then decodes its rows into a new
 * picture that replaces the caller's image only on success. ReadLayout runs the header steps in a
 * fixed order, since later ones read bytes and use values that earlier ones have checked. Once it
 * succeeds, the rows lie within the file, so DecodeRows needs no bounds tests on them, only on
 * colour indices. Each failing step writes a message that begins with the file's name and returns
 * false.
 */
#include "toolbox/ReadBMPFile.h"

#include "toolbox/BmpChannelMasks.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/ReadWholeFile.h"

#include <climits>
#include <vector>

namespace
{

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kKnownInfoHeaderSizes[] = {40, 52, 56, 108, 124};
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionNone = 0;      // BI_RGB
constexpr std::uint32_t kCompressionBitFields = 3; // BI_BITFIELDS
// The red, green and blue masks of BI_BITFIELDS follow the 40-byte header, inside a longer one.
constexpr std::size_t kMasksStart = kFileHeaderSize + kInfoHeaderSize;
constexpr std::size_t kMasksSize = 12;

// Filled in stages: ReadPictureForm sets the size and form, ReadLayout the pixel offset, then
// ReadColourTable and ReadMasks the colours and masks. DecodeRows only reads it.
struct CBmpLayout
{
    std::int32_t width = 0;
    std::int32_t height = 0; // rows, positive
    bool topDown = false;
    unsigned bitCount = 0;
    bool bitFields = false; // the masks are stored in the file (BI_BITFIELDS)
    std::size_t pixelOffset = 0;
    // Bytes from one stored row to the next, including the padding at its end.
    std::size_t rowBytes = 0;
    std::vector<std::uint8_t> colours; // red, green, blue per colour-table entry
    CBmpChannelMasks masks;            // where red, green and blue lie in a 16- or 32-bit pixel
};

// Does no bounds test: the caller must know that at + 1 lies within bytes. The bytes 0x34, 0x12
// give 0x1234.
std::uint32_t GetLittleEndian16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8);
}

std::uint32_t GetLittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return GetLittleEndian16(bytes, at) | (GetLittleEndian16(bytes, at + 2) << 16);
}

// Null for a number without a name here, in which case the caller prints the number itself.
const char* CompressionName(std::uint32_t compression)
{
    switch (compression)
    {
    case 1:
        return "RLE8 compression";
    case 2:
        return "RLE4 compression";
    case 3:
        return "bit-field colour masks (BI_BITFIELDS)";
    case 4:
        return "JPEG compression";
    case 5:
        return "PNG compression";
    case 6:
        return "bit-field colour masks with alpha (BI_ALPHABITFIELDS)";
    default:
        return nullptr;
    }
}

bool ReadInfoHeaderSize(std::span<const std::uint8_t> bytes, const std::string& name,
                        std::uint32_t& headerSize, std::string& error)
{
    // The 4 bytes after the file header hold the information header's size, so 18 bytes are needed
    // before it can be read.
    if (bytes.size() < kFileHeaderSize + 4)
    {
        error = name + ": the file is " + std::to_string(bytes.size()) +
                " bytes long, too short for a BMP header.";
        return false;
    }
    headerSize = GetLittleEndian32(bytes, kFileHeaderSize);
    if (headerSize == kCoreHeaderSize)
    {
        error = name + ": the picture has an OS/2 core header (12 bytes), which is not supported.";
        return false;
    }
    bool known = false;
    for (std::uint32_t size : kKnownInfoHeaderSizes)
        known = known || size == headerSize;
    if (!known)
    {
        error = name + ": the information header at byte 14 is " + std::to_string(headerSize) +
                " bytes long, which is not a known BMP header size.";
        return false;
    }
    // Subtracting on the left cannot wrap, as the file has at least 18 bytes here, whereas a sum
    // with a large size might.
    if (bytes.size() - kFileHeaderSize < headerSize)
    {
        error = name + ": the information header of " + std::to_string(headerSize) +
                " bytes runs past the end of the file (" + std::to_string(bytes.size()) + " bytes).";
        return false;
    }
    return true;
}

// Reads at fixed offsets from the start of the file. ReadInfoHeaderSize must have succeeded first:
// the smallest accepted header ends at byte 14 + 40 = 54, past every field read here.
bool ReadPictureForm(std::span<const std::uint8_t> bytes, const std::string& name, CBmpLayout& layout,
                     std::string& error)
{
    auto width = static_cast<std::int32_t>(GetLittleEndian32(bytes, 18));
    auto height = static_cast<std::int32_t>(GetLittleEndian32(bytes, 22));
    std::uint32_t planes = GetLittleEndian16(bytes, 26);
    std::uint32_t bitCount = GetLittleEndian16(bytes, 28);
    std::uint32_t compression = GetLittleEndian32(bytes, 30);
    // Height may be negative, which marks rows stored from the top. INT32_MIN is refused because
    // its negation below does not fit 32 bits.
    if (width <= 0 || height == 0 || height == INT32_MIN)
    {
        error = name + ": the picture size " + std::to_string(width) + " x " + std::to_string(height) +
                " in the information header is not valid.";
        return false;
    }
    if (planes != 1)
    {
        error =
            name + ": the information header gives " + std::to_string(planes) + " planes, but 1 is expected.";
        return false;
    }
    if (compression != kCompressionNone && compression != kCompressionBitFields)
    {
        const char* form = CompressionName(compression);
        error = name + ": the picture is stored with " +
                (form ? std::string(form) : "unknown compression " + std::to_string(compression)) +
                ", which is not supported; only uncompressed pictures (BI_RGB) and bit-field colour "
                "masks (BI_BITFIELDS) are read.";
        return false;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    {
        error = name + ": pictures of " + std::to_string(bitCount) +
                " bits per pixel are not supported; 1, 4, 8, 16, 24 and 32 are.";
        return false;
    }
    if (compression == kCompressionBitFields && bitCount != 16 && bitCount != 32)
    {
        error = name + ": bit-field colour masks (BI_BITFIELDS) are read for 16 and 32 bits per pixel, not " +
                "for " + std::to_string(bitCount) + ".";
        return false;
    }
    layout.bitFields = compression == kCompressionBitFields;
    layout.width = width;
    layout.height = height < 0 ? -height : height;
    layout.topDown = height < 0;
    layout.bitCount = bitCount;
    // Rows are padded to whole groups of 4 bytes. A width of 3 at 24 bits is 72 bits: (72 + 31) /
    // 32 = 3 groups, so 12 bytes, of which 9 hold pixels. The width is widened first so that the
    // product does not overflow 32 bits.
    layout.rowBytes = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    return true;
}

// The colour table follows the information header and must end before the pixels.
bool ReadColourTable(std::span<const std::uint8_t> bytes, const std::string& name, std::uint32_t headerSize,
                     CBmpLayout& layout, std::string& error)
{
    std::size_t tableStart = kFileHeaderSize + headerSize;
    // A 40-byte header has no room for the masks, so they stand between it and whatever follows:
    // the headers then end at 14 + 40 + 12 = 66. Longer headers already contain them.
    if (layout.bitFields && headerSize == kInfoHeaderSize)
        tableStart += kMasksSize;
    // Guards the subtraction further down against wrapping and also ensures that stored masks lie
    // before the pixels, hence within the file, so it must run before the early return for
    // pictures without a table.
    if (layout.pixelOffset < tableStart)
    {
        error = name + ": the pixel offset " + std::to_string(layout.pixelOffset) +
                " lies inside the headers" + (layout.bitFields ? " and colour masks" : "") +
                ", which end at byte " + std::to_string(tableStart) + ".";
        return false;
    }
    if (layout.bitCount > 8)
        return true;
    std::uint32_t maxColours = 1u << layout.bitCount;
    std::uint32_t coloursUsed = GetLittleEndian32(bytes, 46);
    // A stored count of 0 stands for the full table, for example 16 colours at 4 bits per pixel.
    std::uint32_t count = coloursUsed == 0 ? maxColours : coloursUsed;
    if (count > maxColours)
    {
        error = name + ": the colour table is said to hold " + std::to_string(count) +
                " colours, but a picture of " + std::to_string(layout.bitCount) +
                " bits per pixel has at most " + std::to_string(maxColours) + ".";
        return false;
    }
    // Together with the earlier test that the pixel offset lies within the file, this keeps the
    // reads of the entries below in bounds.
    if (layout.pixelOffset - tableStart < std::size_t{count} * 4)
    {
        error = name + ": the colour table of " + std::to_string(count) + " entries at byte " +
                std::to_string(tableStart) + " overlaps the pixels at byte " +
                std::to_string(layout.pixelOffset) + ".";
        return false;
    }
    layout.colours.resize(std::size_t{count} * 3);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t* entry = bytes.data() + tableStart + 4 * i; // blue, green, red, reserved
        layout.colours[3 * i] = entry[2];
        layout.colours[3 * i + 1] = entry[1];
        layout.colours[3 * i + 2] = entry[0];
    }
    return true;
}

// The channel masks of a 16- or 32-bit picture: stored ones for BI_BITFIELDS (the pixel offset lies past
// them, see ReadColourTable), otherwise those that BI_RGB implies.
bool ReadMasks(std::span<const std::uint8_t> bytes, const std::string& name, CBmpLayout& layout,
               std::string& error)
{
    // Other depths do not use masks, so the defaults stay as they are.
    if (layout.bitCount != 16 && layout.bitCount != 32)
        return true;
    if (!layout.bitFields)
    {
        layout.masks = layout.bitCount == 16 ? CBmpChannelMasks::FiveFiveFive() : CBmpChannelMasks();
        return true;
    }
    std::uint32_t masks[3];
    for (std::size_t i = 0; i < 3; ++i)
        masks[i] = GetLittleEndian32(bytes, kMasksStart + 4 * i);
    std::string why;
    // Set can refuse the stored masks; its reason then completes the message.
    if (!layout.masks.Set(masks, layout.bitCount, why))
    {
        error = name + ": " + why;
        return false;
    }
    return true;
}

// The order matters: the header size comes first because the other reads rely on it, and the pixel
// offset is tested against the file's size before the colour table and masks, whose own bounds
// rest on it.
bool ReadLayout(std::span<const std::uint8_t> bytes, const std::string& name, CBmpLayout& layout,
                std::string& error)
{
    std::uint32_t headerSize = 0;
    if (!ReadInfoHeaderSize(bytes, name, headerSize, error) || !ReadPictureForm(bytes, name, layout, error))
        return false;
    layout.pixelOffset = GetLittleEndian32(bytes, 10);
    if (layout.pixelOffset > bytes.size())
    {
        error = name + ": the pixel offset " + std::to_string(layout.pixelOffset) +
                " lies past the end of the file (" + std::to_string(bytes.size()) + " bytes).";
        return false;
    }
    if (!ReadColourTable(bytes, name, headerSize, layout, error) || !ReadMasks(bytes, name, layout, error))
        return false;
    // Dividing avoids a product of height and row size that might overflow. rowBytes is at least
    // 4, because the width is at least 1, so the divisor is not zero.
    if ((bytes.size() - layout.pixelOffset) / layout.rowBytes < static_cast<std::size_t>(layout.height))
    {
        error = name + ": " + std::to_string(layout.height) + " rows of " + std::to_string(layout.rowBytes) +
                " bytes from byte " + std::to_string(layout.pixelOffset) + " run past the end of the file (" +
                std::to_string(bytes.size()) + " bytes).";
        return false;
    }
    return true;
}

// The colour of pixel x of a row of colour-table indices.
bool IndexedColour(const CBmpLayout& layout, const std::uint8_t* row, std::size_t x, const std::uint8_t*& rgb)
{
    // The leftmost pixel takes the highest bits of a byte. At 4 bits, x = 2 starts at bit 8, so
    // byte 1 with shift 8 - 4 - 0 = 4, its upper half; x = 3 starts at bit 12 and has shift 0, the
    // lower half.
    std::size_t bit = x * layout.bitCount;
    unsigned shift = 8 - layout.bitCount - static_cast<unsigned>(bit % 8);
    std::size_t index = (row[bit / 8] >> shift) & ((1u << layout.bitCount) - 1);
    // The table may hold fewer colours than the bits can express: with 10 entries at 4 bits, index
    // 12 gives 36 >= 30 and fails.
    if (3 * index >= layout.colours.size())
        return false;
    // Points into layout's table, so it holds only as long as that table is not changed.
    rgb = &layout.colours[3 * index];
    return true;
}

// pixels must have room for width * height * 3 bytes. They are written with the bottom row first,
// and a failure leaves them partly filled.
bool DecodeRows(std::span<const std::uint8_t> bytes, const std::string& name, const CBmpLayout& layout,
                std::span<std::uint8_t> pixels, std::string& error)
{
    std::size_t width = static_cast<std::size_t>(layout.width);
    for (std::int32_t fileRow = 0; fileRow < layout.height; ++fileRow)
    {
        const std::uint8_t* row = bytes.data() + layout.pixelOffset + fileRow * layout.rowBytes;
        // A file stored from the top is flipped: with 3 rows, file row 0 goes to picture row 2.
        // Otherwise the file's order is already that of the picture.
        std::int32_t pictureRow = layout.topDown ? layout.height - 1 - fileRow : fileRow; // from the bottom
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(pictureRow) * width * 3;
        for (std::size_t x = 0; x < width; ++x, out += 3)
        {
            if (layout.bitCount == 24)
            {
                const std::uint8_t* bgr = row + x * 3;
                out[0] = bgr[2];
                out[1] = bgr[1];
                out[2] = bgr[0];
                continue;
            }
            if (layout.bitCount == 16 || layout.bitCount == 32)
            {
                const std::uint8_t* p = row + x * (layout.bitCount / 8);
                std::uint32_t pixel = p[0] | p[1] << 8;
                // The bytes are widened to unsigned before the shift, since a top byte of 128 or
                // more shifted by 24 would not fit a signed int.
                if (layout.bitCount == 32)
                    pixel |= std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
                layout.masks.Decode(pixel, out);
                continue;
            }
            const std::uint8_t* rgb = nullptr;
            if (!IndexedColour(layout, row, x, rgb))
            {
                // The row in the message counts in the file's order, not the picture's.
                error = name + ": pixel " + std::to_string(x) + " of row " + std::to_string(fileRow) +
                        " uses a colour past the " + std::to_string(layout.colours.size() / 3) +
                        " entries of the colour table.";
                return false;
            }
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
        }
    }
    return true;
}

} // namespace

bool ReadBMPData(std::span<const std::uint8_t> bytes, const std::string& name, CRGBImage& image,
                 std::string& error)
{
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
    {
        error = name + ": the file does not begin with \"BM\" (a BMP picture).";
        return false;
    }
    CBmpLayout layout;
    if (!ReadLayout(bytes, name, layout, error))
        return false;
    // Decoded into a separate picture, since DecodeRows can fail midway and image must then keep
    // its content. The comment of image is handed on to the new picture, because the move below
    // replaces image as a whole.
    CRGBImage picture;
    picture.Create(layout.width, layout.height, image.GetComment());
    if (!DecodeRows(bytes, name, layout, picture.GetPixels(), error))
        return false;
    image = std::move(picture);
    return true;
}

// Reads the whole file into memory first; the path also serves as the name in the decoder's
// messages.
bool ReadBMPFile(const std::string& path, CRGBImage& image, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    return ReadBMPData(bytes, path, image, error);
}
