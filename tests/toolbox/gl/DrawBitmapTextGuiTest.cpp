/*
 * Draws short strings into a small window and compares the whole frame, pixel by pixel, with a
 * picture assembled from the rows that GetBitmapFontGlyph returns. Placement, control codes and
 * UTF-8 decoding are checked this way, while the glyph shapes are checked straight from their rows
 * without a window. PreparePixelView has to run before each drawing, because it makes the context
 * current and clears the last frame; LitPixels then reads the result. Real and expected pictures
 * hold one flag per pixel, bottom row first, so equal indices mean the same pixel.
 */
#include "toolbox/gl/DrawBitmapText.h"

#include "common/GuiGlTestWindow.h"
#include "toolbox/gl/GetBitmapFontGlyph.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <set>
#include <vector>

namespace
{

constexpr int kSize = 96;

// A pixel projection: object coordinates are window pixels.
void PreparePixelView(CGuiGlTestWindow& window)
{
    ASSERT_TRUE(window.MakeCurrent());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    // glOrtho multiplies the current matrix, so without this reset the projections of successive
    // cases would pile up.
    glLoadIdentity();
    glOrtho(0, kSize, 0, kSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
}

// Which pixels of the back buffer are lit, row by row from the bottom.
std::vector<bool> LitPixels()
{
    std::vector<std::uint8_t> rgb(kSize * kSize * 3);
    // No buffers are swapped here, so the finished frame is still in the back buffer.
    glReadBuffer(GL_BACK);
    // Rows come back without padding, which the plain 3 * i index below relies on for whatever
    // width kSize gives.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<bool> lit(kSize * kSize);
    // The text is white on black, so the red channel alone tells lit from dark.
    for (int i = 0; i < kSize * kSize; ++i)
        lit[i] = rgb[3 * i] > 128;
    return lit;
}

struct CPlacedGlyph
{
    int c; // code point
    int x; // raster position in window pixels
    int y;
};

// The pixels that the glyphs set: bit 7 - column of row r of a glyph at (x, y) is pixel (x + column, y - 2 +
// r).
std::vector<bool> ExpectedPixels(const std::vector<CPlacedGlyph>& glyphs)
{
    std::vector<bool> lit(kSize * kSize);
    for (const CPlacedGlyph& placed : glyphs)
    {
        // The result is read without a null check: list only codes that have a glyph, and 0xFFFD
        // where the mark is expected.
        const std::uint8_t* glyph = GetBitmapFontGlyph(placed.c);
        // For a glyph at (20, 40), row 0 is window row 38, so its leftmost pixel has index 38 * 96
        // + 20 = 3668. Nothing is clipped, so glyphs must lie wholly inside the window.
        for (int row = 0; row < 13; ++row)
            for (int column = 0; column < 8; ++column)
                if (glyph[row] & (0x80 >> column))
                    lit[(placed.y - 2 + row) * kSize + placed.x + column] = true;
    }
    return lit;
}

} // namespace

TEST(DrawBitmapTextTest, GlyphsLandAtTheRasterPositionAndControlsMoveIt)
{
    // Each text starts at (20, 40). A character advances by 10, a tab here by 40, and a line feed
    // lowers y by 20. The bytes C3 A4 decode to 0xE4; E4 B8 AD is one character without a glyph
    // and the stray 80 is a bad byte, so each shows one mark. Some literals are split because a
    // following b would be read as another hex digit of the escape.
    const struct
    {
        const char* name;
        const char* text;
        std::vector<CPlacedGlyph> glyphs;
    } cases[] = {
        {"OneLetter", "x", {{'x', 20, 40}}},
        {"AdvanceByTen", "Ab", {{'A', 20, 40}, {'b', 30, 40}}},
        {"Tab", "\tg", {{'g', 60, 40}}},
        {"LineFeedKeepsTheColumn", "a\nb", {{'a', 20, 40}, {'b', 30, 20}}},
        {"CarriageReturnToTheStart", "ab\r\nc", {{'a', 20, 40}, {'b', 30, 40}, {'c', 20, 20}}},
        {"ControlCodesDrawNothing",
         "a\x01\x7f"
         "b",
         {{'a', 20, 40}, {'b', 30, 40}}},
        {"NamesDrawnAsWritten",
         "\xC3\xA4\xCE\xB1\xC5\x81",
         {{0xE4, 20, 40}, {0x3B1, 30, 40}, {0x141, 40, 40}}},
        {"MissingLettersAndBadBytesShowTheMark",
         "\xE4\xB8\xAD\x80"
         "b",
         {{0xFFFD, 20, 40}, {0xFFFD, 30, 40}, {'b', 40, 40}}},
        {"BlankOnlyAdvances", "a b", {{'a', 20, 40}, {'b', 40, 40}}},
    };
    CGuiGlTestWindow window(kSize, kSize);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PreparePixelView(window);
        DrawBitmapText(c.text, 20, 40, 0);
        glFinish();
        std::vector<bool> lit = LitPixels();
        std::vector<bool> expected = ExpectedPixels(c.glyphs);
        int mismatches = 0;
        // Stops after five mismatches, so that a shifted text does not report hundreds of pixels.
        for (int i = 0; i < kSize * kSize && mismatches < 5; ++i)
        {
            if (lit[i] != expected[i])
            {
                ++mismatches;
                ADD_FAILURE() << "pixel (" << i % kSize << ", " << i / kSize << ") is "
                              << (lit[i] ? "lit" : "dark");
            }
        }
    }
    // 4 is OpenGL's initial value and the test never sets it, so another value would be left over
    // from the drawing.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(4, alignment) << "the unpacking state is restored";
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST(DrawBitmapTextTest, DrawBitmapTextAtUsesTheVector)
{
    CGuiGlTestWindow window(kSize, kSize);
    PreparePixelView(window);
    DrawBitmapTextAt("H", Toolbox::CVector<float>(50, 60, 0));
    glFinish();
    EXPECT_EQ(ExpectedPixels({{'H', 50, 60}}), LitPixels());
}

TEST(GetBitmapFontGlyphTest, LettersBeyondAsciiHaveGlyphsAndOthersNone)
{
    // Latin-1 letters, Latin Extended-A, Greek: each its own inked glyph, none the replacement mark.
    const std::uint8_t* mark = GetBitmapFontGlyph(0xFFFD);
    ASSERT_NE(nullptr, mark);
    std::set<std::vector<std::uint8_t>> seen;
    std::vector<int> codes;
    for (int code = 0xC0; code <= 0x17F; ++code)
        if (code != 0xD7 && code != 0xF7)
            codes.push_back(code);
    for (int code = 0x391; code <= 0x3C9; ++code)
        if (code != 0x3A2)
            codes.push_back(code);
    for (const int code : codes)
    {
        const std::uint8_t* glyph = GetBitmapFontGlyph(code);
        ASSERT_NE(nullptr, glyph) << std::hex << code;
        const std::vector<std::uint8_t> rows(glyph, glyph + 13);
        EXPECT_NE(std::vector<std::uint8_t>(13, 0), rows) << std::hex << code << " is blank";
        EXPECT_NE(std::vector<std::uint8_t>(mark, mark + 13), rows) << std::hex << code;
        seen.insert(rows);
    }
    // The ranges give 190 Latin and 56 Greek codes, 246 in all; at least 222 different shapes are
    // required, so a few letters may look alike.
    EXPECT_GT(seen.size(), codes.size() * 9 / 10) << "letters are told apart";
    EXPECT_EQ(nullptr, GetBitmapFontGlyph(0x4E2D)) << "no CJK glyphs: drawn as the mark";
    EXPECT_EQ(nullptr, GetBitmapFontGlyph(0x9F));
}

TEST(GetBitmapFontGlyphTest, EveryPrintableCodeHasItsOwnGlyph)
{
    EXPECT_EQ(nullptr, GetBitmapFontGlyph(31));
    EXPECT_EQ(nullptr, GetBitmapFontGlyph(127));
    // -61 is the byte 0xC3 held in a signed char; negative codes must give null too.
    EXPECT_EQ(nullptr, GetBitmapFontGlyph(-61));
    const std::uint8_t* blank = GetBitmapFontGlyph(' ');
    ASSERT_NE(nullptr, blank);
    // A space has a glyph of 13 empty rows rather than null, which sets it apart from a missing
    // character.
    EXPECT_EQ(std::vector<std::uint8_t>(13, 0), std::vector<std::uint8_t>(blank, blank + 13));
    std::set<std::vector<std::uint8_t>> seen;
    for (int code = 33; code <= 126; ++code)
    {
        const std::uint8_t* glyph = GetBitmapFontGlyph(code);
        ASSERT_NE(nullptr, glyph) << code;
        std::vector<std::uint8_t> rows(glyph, glyph + 13);
        EXPECT_NE(std::vector<std::uint8_t>(13, 0), rows) << "'" << char(code) << "' is blank";
        EXPECT_TRUE(seen.insert(rows).second) << "'" << char(code) << "' looks like another glyph";
    }
    // Capitals stand on row 2; the descender of 'g' reaches row 0.
    EXPECT_NE(0, GetBitmapFontGlyph('E')[2]);
    // Row 2 lands on the raster position's own y, so capitals rest on it and rows 0 and 1 are left
    // for descenders.
    EXPECT_EQ(0, GetBitmapFontGlyph('E')[1]);
    EXPECT_NE(0, GetBitmapFontGlyph('g')[0]);
}

TEST(DrawBitmapTextTest, ColumnsThatFitKeepTheMarginOnBothSides)
{
    // n characters take 10 (n - 1) + 8 pixels.
    const std::pair<int, int> cases[] = {{100, 8}, {97, 7}, {28, 1}, {27, 0}, {0, 0}, {-5, 0}};
    // With a margin of 10 on both sides, width 100 leaves 80 pixels: 8 characters take 78 and a
    // ninth would need 88. Width 97 leaves 77, so only 7 fit. Widths too small for one character,
    // even negative ones, give 0.
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(columns, BitmapTextColumns(width, 10)) << width;
}
