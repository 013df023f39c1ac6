/*
 * Checks ReadBMPFile on small BMP files built in memory, written to a scratch folder and read
 * back. CBmpFixture holds the fields and Build() turns them into bytes; Make starts from the
 * default fixture and With from a given one, each changing only what a case is about. Both tables
 * read into a marker image: a good file must replace its size and pixels but keep its comment, and
 * a bad one must leave it as it was and give an error that starts with the path. Expected pixels
 * are listed from the bottom row up, whichever way the file stores them.
 */
#include "toolbox/ReadBMPFile.h"

#include "toolbox/CRGBImage.h"
#include "toolbox/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace
{

// The parts of a BMP file that the fixtures vary; Build() lays them out as a writer would.
struct CBmpFixture
{
    // Also sets where Build() puts things, so it must stay a size that can be allocated; a false
    // size goes into statedHeaderSize.
    std::uint32_t headerSize = 40;
    std::optional<std::uint32_t> statedHeaderSize; // written in place of headerSize when set
    std::int32_t width = 1;
    // A negative height means that the rows are stored from the top down.
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    // 0 stands for the full table of the bit depth, such as 2 entries at 1 bit per pixel.
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> masks;      // colour masks: after a 40-byte header, else inside it
    std::vector<std::uint8_t> colourTable; // blue, green, red, 0 per entry
    std::vector<std::uint8_t> rows;        // the pixel rows as stored, padding included
    // When unset, the pixels are said to start right after the colour table. A value set here
    // changes the stated offset and can add a gap, but never moves the rows back over the headers.
    std::optional<std::uint32_t> pixelOffset;
    std::size_t cutTo = SIZE_MAX; // file length after cutting

    std::vector<std::uint8_t> Build() const
    {
        std::vector<std::uint8_t> bytes = {'B', 'M'};
        // A 40-byte header has no room for masks, so they lengthen the file: three masks move the
        // end of the headers from byte 54 to byte 66. A longer header already counts them in its
        // own size.
        const std::size_t masksAfterHeader = headerSize == 40 ? 4 * masks.size() : 0;
        const std::size_t tableEnd = 14 + headerSize + masksAfterHeader + colourTable.size();
        std::uint32_t offset = pixelOffset.value_or(tableEnd);
        Put(bytes, tableEnd + rows.size(), 4);
        Put(bytes, 0, 4);
        Put(bytes, offset, 4);
        Put(bytes, statedHeaderSize.value_or(headerSize), 4);
        Put(bytes, static_cast<std::uint32_t>(width), 4);
        Put(bytes, static_cast<std::uint32_t>(height), 4);
        Put(bytes, planes, 2);
        Put(bytes, bitCount, 2);
        Put(bytes, compression, 4);
        Put(bytes, rows.size(), 4);
        Put(bytes, 0, 8);
        Put(bytes, coloursUsed, 4);
        // The fields written so far end at byte 50. This adds the last four bytes of a 40-byte
        // header, the rest of a longer one and the room for the masks, all zero; for a 12-byte
        // header it cuts the bytes back to 26.
        bytes.resize(14 + headerSize + masksAfterHeader, 0);
        // Byte 54 is right for both layouts: it follows a 40-byte header and is also offset 40
        // inside a longer one. Four masks need a header of at least 56 bytes, since 54 + 16 = 14 +
        // 56.
        for (std::size_t i = 0; i < masks.size(); ++i)
        {
            for (int b = 0; b < 4; ++b)
                bytes[54 + 4 * i + b] = static_cast<std::uint8_t>(masks[i] >> (8 * b));
        }
        bytes.insert(bytes.end(), colourTable.begin(), colourTable.end());
        // Fills a gap up to the stated offset with zeros. The max keeps an offset that is too
        // small, such as 20, from cutting off headers already written.
        bytes.resize(std::max<std::size_t>(bytes.size(), offset), 0);
        bytes.insert(bytes.end(), rows.begin(), rows.end());
        // The cut comes last, so the header fields still describe the whole file, as in a file
        // that was cut short. The min keeps the default cutTo from growing the file.
        bytes.resize(std::min(bytes.size(), cutTo));
        return bytes;
    }

    // Appends the lowest size bytes of value, least significant first, as BMP stores its numbers.
    // A negative width or height is cast to 32 bits by the caller, so -2 is stored as FE FF FF FF.
    static void Put(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
};

// Colour table entries: black, white, red, green (blue, green, red, 0 each).
const std::vector<std::uint8_t> kFourColours = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0};

// These are in the order red, green, blue, as the image holds them, while colour tables and 24-bit
// rows store blue first: the table entry 0, 0, 255, 0 is R.
const std::uint8_t K[3] = {0, 0, 0};
const std::uint8_t W[3] = {255, 255, 255};
const std::uint8_t R[3] = {255, 0, 0};
const std::uint8_t G[3] = {0, 255, 0};

// Picture pixels from the bottom row up.
std::vector<std::uint8_t> Rgb(std::initializer_list<const std::uint8_t*> pixels)
{
    // The three bytes behind each pointer are copied during the call, so a case may pass data() of
    // a temporary array.
    std::vector<std::uint8_t> bytes;
    for (const std::uint8_t* pixel : pixels)
        bytes.insert(bytes.end(), pixel, pixel + 3);
    return bytes;
}

// One white pixel with a comment: enough to show whether a read touched the size, the pixels or
// the comment.
CRGBImage MarkerImage()
{
    CRGBImage image;
    image.Create(1, 1, "marker", W);
    return image;
}

// Each row is 3 bytes of pixel and 1 of padding, so the file is 54 + 8 = 62 bytes long. The cut
// lengths in the table of bad files count on that.
CBmpFixture Valid24Bit()
{
    CBmpFixture fixture;
    fixture.width = 1;
    fixture.height = 2;
    fixture.rows = {0, 0, 255, 0, 0, 255, 0, 0}; // bottom red, top green
    return fixture;
}

// Pixels of 16 or 32 bits as stored: little-endian, each row padded to 4 bytes by the caller.
std::vector<std::uint8_t> Words(int bytesEach, std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : words)
        for (int b = 0; b < bytesEach; ++b)
            bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
    return bytes;
}

const std::uint8_t B[3] = {0, 0, 255};

// A 1 x 2 picture of 32 bits per pixel with colour masks, red below and blue above.
CBmpFixture BitFields32()
{
    // The three masks take bytes 54 to 65, so the pixels start at byte 66 and the file ends at 74.
    CBmpFixture fixture;
    fixture.height = 2;
    fixture.bitCount = 32;
    fixture.compression = 3;
    fixture.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    fixture.rows = Words(4, {0x00FF0000, 0x000000FF});
    return fixture;
}

// The fixture is taken by value, so the change does not reach the caller's copy. The plain
// function pointer accepts only lambdas that capture nothing.
CBmpFixture With(CBmpFixture fixture, void (*change)(CBmpFixture&))
{
    change(fixture);
    return fixture;
}

CBmpFixture Make(void (*change)(CBmpFixture&))
{
    return With(CBmpFixture(), change);
}

} // namespace

TEST(ReadBMPFileTest, ReadsPalettedAndTrueColourForms)
{
    const struct
    {
        const char* name;
        CBmpFixture fixture;
        int width;
        int height;
        std::vector<std::uint8_t> pixels;
    } cases[] = {
        {"OneBitNineWideAcrossAByte",
         Make(
             [](CBmpFixture& f)
             {
                 f.width = 9;
                 f.bitCount = 1;
                 f.colourTable = {0, 0, 0, 0, 255, 255, 255, 0};
                 // The highest bit is the leftmost pixel. The ninth pixel is the top bit of the
                 // second byte, and two more bytes pad the row to 4.
                 f.rows = {0b10100000, 0b10000000, 0, 0};
             }),
         9, 1, Rgb({W, K, W, K, K, K, K, K, W})},
        {"FourBitTwoRows",
         Make(
             [](CBmpFixture& f)
             {
                 f.width = 3;
                 f.height = 2;
                 f.bitCount = 4;
                 f.coloursUsed = 4;
                 f.colourTable = kFourColours;
                 // The high half of a byte comes first: 0x12, 0x30 holds the indices 1, 2, 3,
                 // which are white, red and green. The low half of 0x30 is padding.
                 f.rows = {0x12, 0x30, 0, 0, 0x01, 0x20, 0, 0};
             }),
         3, 2, Rgb({W, R, G, K, W, R})},
        {"EightBitWithThreeColoursUsed",
         Make(
             [](CBmpFixture& f)
             {
                 f.width = 2;
                 f.bitCount = 8;
                 f.coloursUsed = 3;
                 // Only three entries are stored, so the pixels start at 54 + 12 = 66 and not
                 // after a table of 256 entries.
                 f.colourTable.assign(kFourColours.begin(), kFourColours.begin() + 12);
                 f.rows = {2, 1, 0, 0};
             }),
         2, 1, Rgb({R, W})},
        {"TwentyFourBitBottomUp", Valid24Bit(), 1, 2, Rgb({R, G})},
        {"TwentyFourBitTopDown", With(Valid24Bit(), [](CBmpFixture& f) { f.height = -2; }), 1, 2,
         Rgb({G, R})},
        {"ThirtyTwoBitTopDown",
         Make(
             [](CBmpFixture& f)
             {
                 f.width = 2;
                 f.height = -1;
                 f.bitCount = 32;
                 // The fourth byte of each pixel is 9 to show that it does not reach the picture.
                 f.rows = {0, 0, 255, 9, 0, 255, 0, 9};
             }),
         2, 1, Rgb({R, G})},
        {"ThirtyTwoBitMasksWithAlphaInALongHeaderBottomUp",
         Make(
             [](CBmpFixture& f)
             {
                 f.headerSize = 124;
                 f.height = 2;
                 f.bitCount = 32;
                 f.compression = 3;
                 f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
                 // The top byte belongs to the alpha mask and is dropped: 0x40001020 gives 0, 16,
                 // 32.
                 f.rows = Words(4, {0x80FF0000, 0x40001020});
             }),
         1, 2, Rgb({R, std::array<std::uint8_t, 3>{0, 16, 32}.data()})},
        {"ThirtyTwoBitMasksInAnotherOrderTopDown",
         Make(
             [](CBmpFixture& f)
             {
                 f.height = -2;
                 f.bitCount = 32;
                 f.compression = 3;
                 f.masks = {0x000000FF, 0xFF000000, 0x00FF0000}; // bits 8-15 unused
                 // Red is the lowest byte, green the highest and blue the third, so 0x11223344
                 // gives 0x44, 0x11, 0x22. The 0xAA in the second word lies in the unused bits.
                 // The first word is the top row and is therefore expected last.
                 f.rows = Words(4, {0x11223344, 0x00FFAAFF});
             }),
         1, 2,
         Rgb({std::array<std::uint8_t, 3>{255, 0, 255}.data(),
              std::array<std::uint8_t, 3>{0x44, 0x11, 0x22}.data()})},
        {"ThirtyTwoBitTenBitChannelsScaled",
         Make(
             [](CBmpFixture& f)
             {
                 f.headerSize = 108;
                 f.width = 2;
                 f.bitCount = 32;
                 f.compression = 3;
                 f.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
                 // Ten bits are scaled to eight with rounding: in the first word red is 1023 and
                 // gives 255, green is 512 and gives 127.6, so 128, and blue is 1 and gives 0. The
                 // two top bits of the second word lie outside the masks.
                 f.rows = Words(4, {0x3FF80001, 0xC00003FF});
             }),
         2, 1, Rgb({std::array<std::uint8_t, 3>{255, 128, 0}.data(), B})},
        {"SixteenBitFiveFiveFiveBottomUp",
         Make(
             [](CBmpFixture& f)
             {
                 f.width = 3;
                 f.height = 2;
                 f.bitCount = 16;
                 // Without masks 16 bits mean five per channel with the top bit unused, so 0xFFFF
                 // is plain white. 0x4210 has 16 in each channel, and 16 * 255 / 31 = 131.6 gives
                 // 132. The fourth word of each row is padding.
                 f.rows = Words(2, {0x7C00, 0x03E0, 0x001F, 0, 0x0000, 0xFFFF, 0x4210, 0}); // padded rows
             }),
         3, 2, Rgb({R, G, B, K, W, std::array<std::uint8_t, 3>{132, 132, 132}.data()})},
        {"SixteenBitFiveFiveFiveTopDown",
         Make(
             [](CBmpFixture& f)
             {
                 f.width = 3;
                 f.height = -2;
                 f.bitCount = 16;
                 // The same bytes as in the case before; only the sign of the height differs, so
                 // the two rows change places.
                 f.rows = Words(2, {0x7C00, 0x03E0, 0x001F, 0, 0x0000, 0xFFFF, 0x4210, 0});
             }),
         3, 2, Rgb({K, W, std::array<std::uint8_t, 3>{132, 132, 132}.data(), R, G, B})},
        {"SixteenBitFiveSixFiveMasksTopDown",
         Make(
             [](CBmpFixture& f)
             {
                 f.width = 2;
                 f.height = -2;
                 f.bitCount = 16;
                 f.compression = 3;
                 f.masks = {0xF800, 0x07E0, 0x001F};
                 // Green has six bits here: 0x0400 is 32 in that channel, and 32 * 255 / 63 =
                 // 129.5 gives 130. Two pixels fill 4 bytes, so there is no padding.
                 f.rows = Words(2, {0xF800, 0x0400, 0x001F, 0xFFFF});
             }),
         2, 2, Rgb({B, W, R, std::array<std::uint8_t, 3>{0, 130, 0}.data()})},
        {"SixteenBitFiveSixFiveMasksInALongHeaderBottomUp",
         Make(
             [](CBmpFixture& f)
             {
                 f.headerSize = 56;
                 f.width = 2;
                 f.bitCount = 16;
                 f.compression = 3;
                 // The four masks exactly fill the 56-byte header. The last one, for alpha, may be
                 // zero, while a zero colour mask is an error.
                 f.masks = {0xF800, 0x07E0, 0x001F, 0};
                 f.rows = Words(2, {0xF800, 0x0400});
             }),
         2, 1, Rgb({R, std::array<std::uint8_t, 3>{0, 130, 0}.data()})},
        {"LongHeaderWithGapBeforePixels",
         With(Valid24Bit(),
              [](CBmpFixture& f)
              {
                  f.headerSize = 124;
                  // Twenty zero bytes lie between the header and the pixels, so the rows are found
                  // only by following the stated offset.
                  f.pixelOffset = 14 + 124 + 20;
              }),
         1, 2, Rgb({R, G})},
    };
    CScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = folder.File(std::string(c.name) + ".bmp");
        WriteFileForTest(path, c.fixture.Build());
        CRGBImage image = MarkerImage();
        std::string error;
        ASSERT_TRUE(ReadBMPFile(path, image, error)) << error;
        EXPECT_EQ(c.width, image.GetWidth());
        EXPECT_EQ(c.height, image.GetHeight());
        EXPECT_EQ(c.pixels, std::vector<std::uint8_t>(image.GetPixels().begin(), image.GetPixels().end()));
        // The comment is not part of what a read replaces.
        EXPECT_EQ("marker", image.GetComment());
    }
}

TEST(ReadBMPFileTest, BadFilesFailByNameAndLeaveTheImage)
{
    // Each case starts from a file that reads well and breaks one rule, so the message shows which
    // check refused it.
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // A part of the message that must appear; the full text also holds the path.
        const char* why;
    } cases[] = {
        {"Empty", {}, "does not begin with \"BM\""},
        {"NotBM", BytesOf("PM" + std::string(60, '\0')), "does not begin with \"BM\""},
        {"CutInFileHeader", With(Valid24Bit(), [](CBmpFixture& f) { f.cutTo = 10; }).Build(), "too short"},
        {"CutInInfoHeader", With(Valid24Bit(), [](CBmpFixture& f) { f.cutTo = 40; }).Build(),
         "runs past the end"},
        {"CoreHeader", With(Valid24Bit(), [](CBmpFixture& f) { f.headerSize = 12; }).Build(),
         "OS/2 core header"},
        {"UnknownHeaderSize", With(Valid24Bit(), [](CBmpFixture& f) { f.headerSize = 77; }).Build(),
         "77 bytes long"},
        {"HeaderSizeHuge",
         With(Valid24Bit(), [](CBmpFixture& f) { f.statedHeaderSize = 0xFFFFFFF0; }).Build(),
         "not a known BMP header size"},
        {"ZeroWidth", With(Valid24Bit(), [](CBmpFixture& f) { f.width = 0; }).Build(), "size 0 x 2"},
        {"NegativeWidth", With(Valid24Bit(), [](CBmpFixture& f) { f.width = -1; }).Build(), "size -1 x 2"},
        {"ZeroHeight", With(Valid24Bit(), [](CBmpFixture& f) { f.height = 0; }).Build(), "size 1 x 0"},
        {"MostNegativeHeight", With(Valid24Bit(), [](CBmpFixture& f) { f.height = INT32_MIN; }).Build(),
         "is not valid"},
        {"TwoPlanes", With(Valid24Bit(), [](CBmpFixture& f) { f.planes = 2; }).Build(), "2 planes"},
        {"Rle8",
         With(Valid24Bit(),
              [](CBmpFixture& f)
              {
                  // The bit depth is set to the one this compression goes with, so that the
                  // compression is the only reason to refuse the file.
                  f.bitCount = 8;
                  f.compression = 1;
              })
             .Build(),
         "RLE8 compression"},
        {"Rle4",
         With(Valid24Bit(),
              [](CBmpFixture& f)
              {
                  f.bitCount = 4;
                  f.compression = 2;
              })
             .Build(),
         "RLE4 compression"},
        {"BitFieldsOfTwentyFourBits",
         With(Valid24Bit(),
              [](CBmpFixture& f)
              {
                  f.compression = 3;
                  f.masks = {0xFF0000, 0xFF00, 0xFF};
              })
             .Build(),
         "(BI_BITFIELDS) are read for 16 and 32 bits per pixel, not for 24"},
        {"AlphaBitFields", With(BitFields32(), [](CBmpFixture& f) { f.compression = 6; }).Build(),
         "BI_ALPHABITFIELDS"},
        {"MasksOverlapPixels", With(BitFields32(), [](CBmpFixture& f) { f.pixelOffset = 58; }).Build(),
         "pixel offset 58 lies inside the headers and colour masks, which end at byte 66"},
        {"MasksPastEnd", With(BitFields32(), [](CBmpFixture& f) { f.cutTo = 60; }).Build(),
         "lies past the end of the file"},
        {"MaskEmpty", With(BitFields32(), [](CBmpFixture& f) { f.masks[1] = 0; }).Build(),
         "the green colour mask 0x00000000 selects no bits"},
        {"MaskNotOneRun", With(BitFields32(), [](CBmpFixture& f) { f.masks[0] = 0x00F0F000; }).Build(),
         "the red colour mask 0x00F0F000 is not one run of bits"},
        {"MasksShareBits", With(BitFields32(), [](CBmpFixture& f) { f.masks[2] = 0x0000FFFF; }).Build(),
         "the blue colour mask 0x0000FFFF shares bits with another colour mask"},
        {"MaskWiderThanSixteenBits",
         With(BitFields32(),
              [](CBmpFixture& f)
              {
                  f.bitCount = 16;
                  // The red mask is one run and shares no bits with the others, so only its place
                  // above bit 15 is wrong.
                  f.masks = {0x1F0000, 0x07E0, 0x001F};
              })
             .Build(),
         "the red colour mask 0x001F0000 has bits outside the 16 bits of a pixel"},
        {"Jpeg", With(Valid24Bit(), [](CBmpFixture& f) { f.compression = 4; }).Build(), "JPEG compression"},
        {"UnknownCompression", With(Valid24Bit(), [](CBmpFixture& f) { f.compression = 99; }).Build(),
         "unknown compression 99"},
        {"TwelveBit", With(Valid24Bit(), [](CBmpFixture& f) { f.bitCount = 12; }).Build(),
         "12 bits per pixel are not supported"},
        {"TwoBit", With(Valid24Bit(), [](CBmpFixture& f) { f.bitCount = 2; }).Build(), "2 bits per pixel"},
        {"ZeroBit", With(Valid24Bit(), [](CBmpFixture& f) { f.bitCount = 0; }).Build(), "0 bits per pixel"},
        {"OffsetPastEnd",
         With(Valid24Bit(),
              [](CBmpFixture& f)
              {
                  f.pixelOffset = 1000;
                  // Build() fills the file with zeros up to byte 1000, so it has to be cut back
                  // for the offset to lie past its end.
                  f.cutTo = 70;
              })
             .Build(),
         "pixel offset 1000 lies past the end"},
        {"OffsetInsideHeaders", With(Valid24Bit(), [](CBmpFixture& f) { f.pixelOffset = 20; }).Build(),
         "pixel offset 20 lies inside the headers"},
        {"RowsPastEnd", With(Valid24Bit(), [](CBmpFixture& f) { f.cutTo = 61; }).Build(), "run past the end"},
        {"HugeSizeSmallFile",
         With(Valid24Bit(),
              [](CBmpFixture& f)
              {
                  // A row would take 6442450944 bytes, which does not fit in 32 bits, so the size
                  // has to be worked out in a wider type to be seen as larger than the file.
                  // Unlike INT32_MIN, this height can be negated.
                  f.width = 0x7FFFFFFF;
                  f.height = -0x7FFFFFFF;
              })
             .Build(),
         "run past the end"},
        {"MoreColoursThanEightBitsHold",
         Make(
             [](CBmpFixture& f)
             {
                 f.bitCount = 8;
                 f.coloursUsed = 300;
                 // All 300 entries are really there, so it is the count, above the 256 that 8 bits
                 // can address, that fails.
                 f.colourTable.assign(1200, 0);
                 f.rows = {0, 0, 0, 0};
             })
             .Build(),
         "said to hold 300 colours"},
        {"ColourTableOverlapsPixels",
         Make(
             [](CBmpFixture& f)
             {
                 f.bitCount = 8;
                 f.coloursUsed = 4;
                 f.colourTable = kFourColours;
                 f.rows = {0, 0, 0, 0};
                 // The table runs from byte 54 to byte 70, so offset 62 is clear of the headers
                 // but falls after its second entry.
                 f.pixelOffset = 54 + 8;
             })
             .Build(),
         "overlaps the pixels"},
        {"ColoursUsedHugeSmallFile",
         Make(
             [](CBmpFixture& f)
             {
                 f.bitCount = 8;
                 // At 4 bytes an entry this size would wrap in 32 bits; the count must be refused
                 // before it is used to find or allocate the table.
                 f.coloursUsed = 0xFFFFFFFF;
                 f.rows = {0, 0, 0, 0};
             })
             .Build(),
         "said to hold 4294967295 colours"},
        {"IndexPastColourTable",
         Make(
             [](CBmpFixture& f)
             {
                 f.width = 2;
                 f.bitCount = 8;
                 f.coloursUsed = 2;
                 f.colourTable.assign(8, 0);
                 // Index 1 is the last valid one, so the first pixel is good and the second is
                 // not. The headers are all in order here, which makes this the case where the
                 // image must stay untouched although the error lies in the pixel data.
                 f.rows = {1, 2, 0, 0};
             })
             .Build(),
         "pixel 1 of row 0 uses a colour past the 2 entries"},
    };
    CScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = folder.File(std::string(c.name) + ".bmp");
        WriteFileForTest(path, c.bytes);
        CRGBImage image = MarkerImage();
        std::string error;
        EXPECT_FALSE(ReadBMPFile(path, image, error));
        EXPECT_NE(std::string::npos, error.find(c.why)) << error;
        // Position 0 means that the message begins with the path.
        EXPECT_EQ(0u, error.find(path)) << error;
        EXPECT_EQ(1, image.GetWidth());
        EXPECT_EQ("marker", image.GetComment());
        // The marker's pixel is white, so its first byte is still 255 if nothing was written.
        EXPECT_EQ(255, image.GetPixels()[0]);
    }
}

TEST(ReadBMPFileTest, MissingFileFails)
{
    CScratchFolder folder;
    CRGBImage image = MarkerImage();
    std::string error;
    // The scratch folder exists but no file was written to it, so it is the opening that fails.
    EXPECT_FALSE(ReadBMPFile(folder.File("missing.bmp"), image, error));
    EXPECT_NE(std::string::npos, error.find("cannot be opened")) << error;
    EXPECT_EQ(1, image.GetWidth());
}
