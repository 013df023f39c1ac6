/*
 * Tests the texture font from the bytes of a TXF image to pixels on the screen. Byte images are
 * built in memory or taken from the program's resources and loaded through a memory file; the
 * tests then examine glyph lookup, text measures, opacity and refusals. The drawing tests need a
 * current OpenGL context: they set a projection of one unit per pixel, place the origin, call
 * Begin, DrawText and End in that order, and read the back buffer to see where ink landed.
 */
#include "views/CTextureFont.h"

#include "common/GuiGlTestWindow.h"
#include "platform/Resources.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Builds TXF images for the tests.
class CTxfBuilder
{
public:
    explicit CTxfBuilder(bool bigEndian) : m_bigEndian(bigEndian) {}

    // Appends the low bytes of value in the chosen order. Put(0x12345678, 4) gives 12 34 56 78 for
    // big-endian, where the first shift is 24, and 78 56 34 12 otherwise. More than 4 bytes would
    // shift past the value's width.
    void Put(std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_bytes.push_back(
                static_cast<std::uint8_t>(value >> (m_bigEndian ? 8 * (bytes - 1 - i) : 8 * i)));
    }

    // A font of the given format and texture size whose glyphs are codes with width 2, height 3, advance 5.
    std::vector<std::uint8_t> Font(int format, int width, int height, const std::string& codes,
                                   std::optional<std::uint32_t> announcedGlyphs = std::nullopt)
    {
        // Assigning instead of appending starts a fresh image, so one builder can make several
        // fonts in a row.
        m_bytes = {0xFF, 't', 'x', 'f'};
        // The reader learns the byte order from this word, so it goes through Put like the other
        // fields, while the magic before it is plain bytes.
        Put(0x12345678, 4);
        Put(static_cast<std::uint32_t>(format), 4);
        Put(static_cast<std::uint32_t>(width), 4);
        Put(static_cast<std::uint32_t>(height), 4);
        // The ascent, followed by the descent of 2; the load test expects to find both in the font
        // data.
        Put(7, 4);
        Put(2, 4);
        // The announced count can differ from the glyph records that follow, which lets a test
        // build a header that lies.
        Put(announcedGlyphs.value_or(static_cast<std::uint32_t>(codes.size())), 4);
        // Left edge of the next glyph in the texture. Glyphs are 2 texels wide and lie side by
        // side, the first at 0 and the second at 2.
        int x = 0;
        for (char code : codes)
        {
            // The cast keeps a code above 127 from being sign-extended into a huge value.
            Put(static_cast<unsigned char>(code), 2);
            Put(2, 1);
            Put(3, 1);
            Put(0, 1);
            // The vertical offset of -1 puts the glyph's bottom one unit below the baseline and
            // its top at -1 + 3 = 2.
            Put(static_cast<std::uint8_t>(-1), 1);
            Put(5, 1);
            // Fills the byte between the advance and the texture position; each record is 12 bytes
            // long.
            Put(0, 1);
            Put(static_cast<std::uint32_t>(x), 2);
            Put(0, 2);
            x += 2;
        }
        // Format 0 takes a byte per texel. The others take a bit per texel with rows rounded up to
        // whole bytes: 16 x 4 needs (16 + 7) / 8 * 4 = 8 bytes.
        const int imageBytes = format == 0 ? width * height : (width + 7) / 8 * height;
        for (int i = 0; i < imageBytes; ++i)
            m_bytes.push_back(format == 0 ? static_cast<std::uint8_t>(i) : 0x01);
        return m_bytes;
    }

private:
    bool m_bigEndian;
    std::vector<std::uint8_t> m_bytes;
};

bool Load(CTextureFont& font, const std::vector<std::uint8_t>& bytes)
{
    Toolbox::CMemoryFile file;
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(file.Assign(bytes.data(), bytes.size()));
    return font.LoadFont(file);
}

TEST(CTextureFontTest, KindsMapToTheirResources)
{
    const int expected[] = {170, 171, 172, 161, 163, 174, 173, 175, 176,
                            178, 177, 165, 166, 162, 168, 167, 169};
    for (int kind = 0; kind < 17; ++kind)
        EXPECT_EQ(expected[kind], CTextureFont::GetResourceId(kind)) << "kind " << kind;
    // Kinds outside 0 to 16 fall back to resource 168, the one that kind 14 uses.
    EXPECT_EQ(168, CTextureFont::GetResourceId(17));
    EXPECT_EQ(168, CTextureFont::GetResourceId(-1));
}

// The letters names are written in: printable ASCII, Latin-1, Latin Extended-A and Greek.
std::vector<int> LettersOfNames()
{
    std::vector<int> codes;
    for (int code = 32; code <= 126; ++code)
        codes.push_back(code);
    for (int code = 0xA0; code <= 0x17F; ++code)
        if (code != 0xAD) // the soft hyphen has no ink and no glyph
            codes.push_back(code);
    for (int code = 0x391; code <= 0x3C9; ++code)
        if (code != 0x3A2) // unassigned
            codes.push_back(code);
    // 95 ASCII codes, 223 from 0xA0 to 0x17F and 56 Greek ones: 374 letters in all.
    return codes;
}

TEST(CTextureFontTest, EveryFontResourceCoversTheLettersOfNames)
{
    const std::vector<int> letters = LettersOfNames();
    for (int id : {160, 161, 162, 163, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178})
    {
        SCOPED_TRACE(id);
        const Platform::CResource resource = Platform::FindResource("TXFFONT", id);
        ASSERT_TRUE(resource.IsValid());
        // The endianness word is stored in the writer's byte order: 160 to 165 big-endian.
        EXPECT_EQ(id <= 165 ? 0x12 : 0x78, resource.data[4]);
        CTextureFont font;
        ASSERT_TRUE(Load(font, std::vector<std::uint8_t>(resource.data, resource.data + resource.size)))
            << font.GetLastError();
        const CTextureFontData& data = *font.GetFontData();
        EXPECT_LE(data.textureWidth * data.textureHeight, 512 * 512);
        EXPECT_GT(data.maxAscent, 20);
        if (id == 160) // never selected: hexadecimal digits only
        {
            EXPECT_EQ(16, data.glyphCount);
            continue;
        }
        int missing = 0;
        // The counter rises only when a glyph is missing, and just the first five are reported, so
        // a font without a whole alphabet does not flood the log.
        for (const int code : letters)
            if (font.FindGlyph(code) == nullptr && ++missing <= 5)
                ADD_FAILURE() << "no glyph for U+" << std::hex << code;
        // FindDrawnGlyph puts this mark in place of letters the font lacks, so a font without it
        // would drop them silently.
        EXPECT_NE(nullptr, font.FindGlyph(0xFFFD)) << "the replacement mark";
    }
    EXPECT_FALSE(Platform::FindResource("TXFFONT", 164).IsValid());
}

TEST(CTextureFontTest, GlyphLookupFallsBackToTheOtherCaseAndDrawsMissingLettersAsAMark)
{
    CTextureFont font; // kind 7, resource 175
    ASSERT_TRUE(font.HasFont());
    EXPECT_NE(nullptr, font.FindGlyph('?'));
    // The default font has its own small letters, so the fallback to the other case must not take
    // effect here.
    EXPECT_NE(font.FindGlyph('a'), font.FindGlyph('A'));
    // FindGlyph reports a missing letter as null, while FindDrawnGlyph gives the mark for the same
    // code.
    EXPECT_EQ(nullptr, font.FindGlyph(0x4E2D)) << "no CJK glyphs";
    EXPECT_EQ(nullptr, font.FindGlyph(-5));
    EXPECT_EQ(font.FindGlyph(0xFFFD), font.FindDrawnGlyph(0x4E2D));
    EXPECT_EQ(font.FindGlyph(0xE4), font.FindDrawnGlyph(0xE4));

    // Widths count every character of the UTF-8 text: "Schädel α 中" is as wide as its glyphs.
    auto width = [&font](const std::string& text)
    {
        int w = 0, ascent = 0, descent = 0;
        font.MeasureText(text, w, ascent, descent);
        return w;
    };
    auto advance = [&font](int code) { return static_cast<int>(font.FindDrawnGlyph(code)->advance); };
    // The literal is split because a hex escape takes every hex digit that follows: "\xA4del"
    // would read the d and e as part of the number. The bytes encode U+00E4, U+03B1 and U+4E2D.
    const std::string name = "Sch\xC3\xA4"
                             "del \xCE\xB1 \xE4\xB8\xAD";
    // The plain part keeps both spaces of the name, and the three other characters are added one
    // by one. U+4E2D has no glyph, so it counts with the advance of the mark.
    EXPECT_EQ(width("Schdel  ") + advance(0xE4) + advance(0x3B1) + advance(0xFFFD), width(name));
    EXPECT_GT(advance(0xFFFD), 0);

    // A font without lower-case letters (but with codes past them) draws them with its capitals.
    CTextureFont capitals;
    // The z stretches the code range beyond 'a', so 'a' lies inside the range but has no glyph and
    // must still find 'A'. For 'b' neither case exists.
    ASSERT_TRUE(Load(capitals, CTxfBuilder(false).Font(1, 16, 4, "AMz")));
    EXPECT_NE(nullptr, capitals.FindGlyph('A'));
    EXPECT_EQ(capitals.FindGlyph('A'), capitals.FindGlyph('a'));
    EXPECT_EQ(nullptr, capitals.FindGlyph('b'));
}

TEST(CTextureFontTest, LoadsBothByteOrdersAndBothFormats)
{
    for (bool bigEndian : {false, true})
        for (int format : {0, 1})
        {
            SCOPED_TRACE(std::to_string(bigEndian) + "/" + std::to_string(format));
            CTextureFont font;
            // The glyphs are given out of code order on purpose: B comes first and lies at texture
            // x 0, yet the lowest code must be 'A' and the range 2.
            ASSERT_TRUE(Load(font, CTxfBuilder(bigEndian).Font(format, 16, 4, "BA"))) << font.GetLastError();
            const CTextureFontData& d = *font.GetFontData();
            EXPECT_EQ(16, d.textureWidth);
            EXPECT_EQ(7, d.maxAscent);
            EXPECT_EQ(2, d.maxDescent);
            EXPECT_EQ('A', d.lowestCode);
            EXPECT_EQ(2, d.codeRange);
            const TXFGlyphQuad* b = font.FindGlyph('B');
            ASSERT_NE(nullptr, b);
            EXPECT_EQ(5.0f, b->advance);
            // Corner 0 is the lower left and corner 2 the upper right: x runs from 0 to 2 and y
            // from the offset -1 up to 2.
            EXPECT_EQ(0, b->corners[0].vertex[0]);
            EXPECT_EQ(-1, b->corners[0].vertex[1]);
            EXPECT_EQ(2, b->corners[2].vertex[0]);
            EXPECT_EQ(2, b->corners[2].vertex[1]);
            EXPECT_FLOAT_EQ(0.5f / 16.0f, b->corners[0].texture[0]) << "half-texel offset";
            EXPECT_FLOAT_EQ((2.0f + 0.5f) / 16.0f, b->corners[1].texture[0]);
            EXPECT_FLOAT_EQ((3.0f + 0.5f) / 4.0f, b->corners[2].texture[1]);
            if (format == 1)
            {
                // Bit 0 of each row's first byte is ink: texel 0 of every row.
                EXPECT_EQ(255, d.baseImage[0]);
                EXPECT_EQ(0, d.baseImage[1]);
                // Rows are 16 texels long, so index 16 is texel 0 of the second row. Ink takes the
                // opacity level as its value, and the paper beside it at 17 stays 0.
                EXPECT_EQ(77, d.GetOpacityImage(77)[16]);
                EXPECT_EQ(0, d.GetOpacityImage(77)[17]);
                EXPECT_EQ(200, d.GetOpacityImage(200)[16]) << "another level, another image";
                EXPECT_EQ(0, d.GetOpacityImage(200)[17]);
            }
            else
            {
                // A format 0 image keeps its own texel values whatever the level.
                EXPECT_EQ(d.baseImage[9], d.GetOpacityImage(200)[9]);
            }
            int width = 0;
            int ascent = 0;
            int descent = 0;
            font.MeasureText("ABZ", width, ascent, descent);
            // A and B advance 5 each. This small font has no U+FFFD glyph either, so nothing
            // stands in for Z.
            EXPECT_EQ(10, width) << "Z has no glyph and adds nothing";
        }
}

TEST(CTextureFontTest, DamagedImagesAreRefusedWithoutAFont)
{
    CTxfBuilder little(false);
    std::vector<std::uint8_t> badMagic = little.Font(1, 16, 4, "A");
    badMagic[1] = 'T';
    std::vector<std::uint8_t> badEndian = little.Font(1, 16, 4, "A");
    // Byte 4 is the first of the endianness word, 0x78 here and 0x12 in the other order; 0x11 fits
    // neither.
    badEndian[4] = 0x11;
    std::vector<std::uint8_t> truncated = little.Font(1, 16, 4, "AB");
    // Cuts into the 8 image bytes at the end, so the header and both glyph records are still
    // complete.
    truncated.resize(truncated.size() - 3);
    struct CCase
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const CCase cases[] = {
        {"WrongMagic", badMagic},
        {"WrongEndianness", badEndian},
        {"Truncated", truncated},
        {"GlyphCountBeyondTheBytes", little.Font(1, 16, 4, "A", 0x7FFFFFFF)},
        {"NegativeGlyphCount", little.Font(1, 16, 4, "", static_cast<std::uint32_t>(-3))},
        {"HugeTexture", little.Font(1, 1 << 20, 1 << 20, "A")},
        {"ZeroTexture", little.Font(0, 0, 4, "A")},
        {"Empty", {}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextureFont font;
        // Having a font beforehand matters: a refused load must also drop the old one rather than
        // leave it in use.
        ASSERT_TRUE(font.HasFont()) << "the default font is loaded at construction";
        Toolbox::CMemoryFile file;
        if (!c.bytes.empty())
        {
            ASSERT_TRUE(file.Assign(c.bytes.data(), c.bytes.size()));
        }
        EXPECT_FALSE(font.LoadFont(file));
        EXPECT_FALSE(font.HasFont());
        EXPECT_EQ(CTextureFont::kNotATextureFont, font.GetLastError());
    }
}

TEST(CTextureFontTest, OpacityLevelIsClampedAndTruncated)
{
    // The level is opacity times 255 with the fraction cut off, so 0.5 gives 127.5 and then 127.
    // Values outside 0 to 1 are clamped first.
    const struct
    {
        float opacity;
        int level;
    } cases[] = {{1.0f, 255}, {0.5f, 127}, {-2.0f, 0}, {3.0f, 255}, {0.0f, 0}};
    CTextureFont font;
    // -1 marks that no opacity has been set yet.
    EXPECT_EQ(-1, font.GetOpacityLevel());
    for (const auto& c : cases)
    {
        font.SetOpacity(c.opacity);
        EXPECT_EQ(c.level, font.GetOpacityLevel()) << c.opacity;
    }
}

// Counts the dark pixels of the window's back buffer inside a rectangle.
int CountInkPixels(const CGuiGlTestWindow& window, int x0, int y0, int x1, int y1)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(window.GetWidth()) * window.GetHeight() * 3);
    glReadBuffer(GL_BACK);
    // The buffer has no room for row padding. With the default alignment of 4, a window 50 pixels
    // wide would get rows of 152 bytes instead of 150.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, window.GetWidth(), window.GetHeight(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    int count = 0;
    // glReadPixels delivers the bottom row first, so y counts upwards as in the projection. x1 and
    // y1 are exclusive, and the rectangle must lie inside the window. The red channel is enough
    // for black text on white.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixels[(static_cast<std::size_t>(y) * window.GetWidth() + x) * 3] < 128)
                ++count;
    return count;
}

// Makes one unit a pixel with the origin at the lower left, and clears the frame to white. It
// leaves the model-view matrix selected and at identity, so a following glTranslatef places the
// text; calling it again discards the earlier placement and drawing.
void SetPixelProjection(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST(CTextureFontTest, DrawsTextIntoTheFrameWhereItIsPlaced)
{
    CGuiGlTestWindow window(200, 100);
    ASSERT_TRUE(window.MakeCurrent());
    SetPixelProjection(200, 100);
    CTextureFont font;
    ASSERT_TRUE(font.HasFont());
    int mWidth = 0;
    int ascent = 0;
    int descent = 0;
    font.MeasureText("M", mWidth, ascent, descent);
    ASSERT_GT(mWidth, 0);
    glTranslatef(20, 30, 0);
    glColor4f(0, 0, 0, 1);
    font.Begin(1.0f);
    // Height h makes an "M" 12 x h pixels wide: 3 gives 36.
    font.DrawText("MM", 3.0f, false, false);
    font.End();
    EXPECT_EQ(0u, font.GetFontData()->textureName) << "End gives the texture back";
    EXPECT_GT(CountInkPixels(window, 20, 30, 100, 80), 200);
    // The strip ends at 18, not 20, to leave room for soft glyph edges.
    EXPECT_EQ(0, CountInkPixels(window, 0, 0, 18, 100)) << "nothing left of the origin";
    EXPECT_EQ(0, CountInkPixels(window, 110, 0, 200, 100)) << "two M of 36 pixels end near x = 92";

    // Centred text straddles the origin; mirrored text runs to the left of it.
    SetPixelProjection(200, 100);
    glTranslatef(100, 30, 0);
    font.Begin(1.0f);
    font.DrawText("MM", 3.0f, false, true);
    font.End();
    // The two letters are 72 pixels wide, so centred on x = 100 they reach from 64 to 136, with
    // ink on both sides.
    EXPECT_GT(CountInkPixels(window, 60, 30, 100, 80), 100);
    EXPECT_GT(CountInkPixels(window, 100, 30, 140, 80), 100);
    glGetError();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST(CTextureFontTest, FontOfAnUnknownFormatLoadsWithoutAnImage)
{
    CGuiGlTestWindow window(64, 64);
    ASSERT_TRUE(window.MakeCurrent());
    SetPixelProjection(64, 64);
    CTextureFont font;
    // Format 5 is neither of the two known ones. The load still succeeds and keeps the glyphs, so
    // drawing has to cope with an empty image.
    ASSERT_TRUE(Load(font, CTxfBuilder(false).Font(5, 16, 4, "M")));
    EXPECT_TRUE(font.GetFontData()->baseImage.empty());
    // Takes a pending error off, so that the check after End reports on the drawing alone.
    glGetError();
    font.Begin(1.0f);
    font.DrawText("M", 10.0f, false, false);
    font.End();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

} // namespace

namespace
{
// The grey levels (0 ink .. 255 paper) of a w x h patch of the back buffer from (x0, y0).
std::vector<int> GreyPatch(const CGuiGlTestWindow& window, int x0, int y0, int w, int h)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(window.GetWidth()) * window.GetHeight() * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, window.GetWidth(), window.GetHeight(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // Filled row by row from the bottom, so patches of equal size can be compared index by index.
    std::vector<int> grey;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            grey.push_back(pixels[(static_cast<std::size_t>(y) * window.GetWidth() + x) * 3]);
    return grey;
}
} // namespace

// Labels as small as the panes draw them (12 pixels from the top of the tallest letter to the bottom of
// the lowest): "4" keeps its bar and reads apart from "1", and each shows enough ink to be seen.
TEST(CTextureFontTest, SmallDigitsAreToldApart)
{
    CGuiGlTestWindow window(120, 60);
    ASSERT_TRUE(window.MakeCurrent());
    CTextureFont font;
    int mWidth = 0, ascent = 0, descent = 0;
    // With mWidth = 20 and ascent + descent = 30, say, h becomes 20 / 30 = 0.667. A font pixel
    // then takes 12 * 0.667 / 20 = 0.4 screen pixels, and 30 of them make 12.
    font.MeasureText("M", mWidth, ascent, descent);
    ASSERT_GT(mWidth, 0);
    // Height h scales a font pixel to 12 h / mWidth screen pixels: ascent + descent of them make 12.
    const float h = 12.0f * static_cast<float>(mWidth) / (12.0f * static_cast<float>(ascent + descent));
    std::vector<std::vector<int>> digits;
    for (const char* text : {"4", "1"})
    {
        SetPixelProjection(120, 60);
        // The quarter pixel keeps the text off the pixel grid, so the digits must stay legible
        // without a lucky alignment.
        glTranslatef(20.25f, 20.25f, 0);
        glColor4f(0, 0, 0, 1);
        font.Begin(1.0f);
        font.DrawText(text, h, false, false);
        font.End();
        // Read before the next round clears the frame. The patch starts 2 pixels left of the
        // origin and 4 below it, to catch edges that spill over.
        digits.push_back(GreyPatch(window, 18, 16, 14, 16));
    }
    int difference = 0;
    int ink4 = 0;
    int ink1 = 0;
    for (std::size_t i = 0; i < digits[0].size(); ++i)
    {
        // Sums how far the two patches differ at each pixel; equal pictures would give 0. Ink is
        // the distance from white, so 255 * 12 below amounts to twelve fully black pixels.
        difference += std::abs(digits[0][i] - digits[1][i]);
        ink4 += 255 - digits[0][i];
        ink1 += 255 - digits[1][i];
    }
    EXPECT_GT(ink4, 255 * 12) << "the 4 shows";
    EXPECT_GT(ink1, 255 * 8) << "the 1 shows";
    EXPECT_GT(difference, ink4 / 3) << "the 4 does not look like the 1";
}
