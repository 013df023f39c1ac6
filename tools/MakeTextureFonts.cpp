// Build-time generator of the program's fonts: renders DejaVu glyphs with FreeType into one-bit textures of
// 256 x 256 or 512 x 512 texels and writes each font as a TXF image (TXFFONT resources), adds the overlay
// texts' bitmap glyphs beyond ASCII (BITMAPFONT 1), then writes a resource list of the files it wrote for
// tools/EmbedResources.
// Usage: MakeTextureFonts <DejaVu font folder> <output folder> <output list file>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// Square textures tried in turn until the glyphs fit; the program reads fonts up to 512 x 512.
constexpr int kTextureSizes[] = {256, 512};
constexpr int kPadding = 1; // blank texels around each glyph against filtering bleed
constexpr char32_t kReplacementMark = 0xFFFD;

// Printable characters 32..126 without those in `without`.
std::u32string PrintableWithout(const std::string& without)
{
    std::u32string characters;
    for (char32_t c = 32; c <= 126; ++c)
        if (without.find(static_cast<char>(c)) == std::string::npos)
            characters += c;
    return characters;
}

std::u32string Widen(const std::string& ascii)
{
    return std::u32string(ascii.begin(), ascii.end());
}

// The letters users type in names beyond ASCII: Latin-1, Latin Extended-A, Greek and Coptic (the codes
// the face has glyphs for), and the replacement mark drawn for any letter the font lacks.
std::u32string Letters()
{
    std::u32string letters;
    for (char32_t c = 0xA0; c <= 0x17F; ++c)
        letters += c;
    for (char32_t c = 0x370; c <= 0x3FF; ++c)
        letters += c;
    letters += kReplacementMark;
    return letters;
}

const std::string kDigits = "0123456789";
const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kLower = "abcdefghijklmnopqrstuvwxyz";

struct CFontRecipe
{
    int id;
    const char* face; // file in the DejaVu folder
    int targetAscent; // pixels above the baseline of the tallest ASCII glyph
    std::u32string characters;
    bool bigEndian;
};

// Every selectable font holds all printable ASCII characters and the letters of Letters(), so that a name
// is drawn as written whatever the font; font 160, which no kind selects, keeps its hexadecimal digits.
std::vector<CFontRecipe> FontRecipes()
{
    const std::u32string all = PrintableWithout("") + Letters();
    const char* faces[] = {"DejaVuSans.ttf",       "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                           "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf",  "DejaVuSansMono-Bold.ttf"};
    std::vector<CFontRecipe> recipes = {
        {160, "DejaVuSans-Bold.ttf", 75, Widen(kDigits + "ABCDEF"), true},
        {161, "DejaVuSans-Bold.ttf", 37, all, true},
        {162, "DejaVuSerif.ttf", 37, all, true},
        {163, "DejaVuSerif-Bold.ttf", 34, all, true},
        {165, "DejaVuSansMono.ttf", 32, all, true},
    };
    for (int id = 166; id <= 178; ++id)
    {
        const int k = id - 166;
        recipes.push_back({id, faces[k % 6], 26 + (k * 7) % 8, all, false});
    }
    return recipes;
}

struct CGlyph
{
    int code = 0;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int advance = 0;
    int x = 0;
    int y = 0;
    std::vector<std::uint8_t> rows; // height rows of width bits (0 or 1), top row first
};

struct CFont
{
    std::vector<CGlyph> glyphs;
    int maxAscent = 0;
    int maxDescent = 0;
    int textureSize = 0;
    std::vector<std::uint8_t> texels; // textureSize^2, bottom row first, 1 for ink
};

// Renders the characters the face has glyphs for (the others are left out).
bool RenderGlyphs(FT_Face face, const std::u32string& characters, int pixelSize, CFont& font)
{
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return false;
    font = CFont();
    for (char32_t character : characters)
    {
        if (FT_Get_Char_Index(face, character) == 0)
            continue;
        if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            return false;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        CGlyph glyph;
        glyph.code = static_cast<int>(character);
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.xOffset = slot->bitmap_left;
        glyph.yOffset = slot->bitmap_top - glyph.height;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (glyph.width > 255 || glyph.height > 255 || glyph.advance > 127 || glyph.xOffset < -128 ||
            glyph.xOffset > 127 || glyph.yOffset < -128 || glyph.yOffset > 127)
            return false;
        glyph.rows.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
        for (int r = 0; r < glyph.height; ++r)
            for (int c = 0; c < glyph.width; ++c)
            {
                const unsigned char byte = bitmap.buffer[r * bitmap.pitch + c / 8];
                glyph.rows[static_cast<std::size_t>(r) * glyph.width + c] = (byte >> (7 - c % 8)) & 1;
            }
        // The font's ascent and descent are those of the ASCII letters, digits and common signs: the
        // labels' sizes (and the room they take) stay those of the characters most names use; accents on
        // capitals, "|" and "_" reach a little further.
        if (glyph.height > 0 && character < 128 &&
            std::string("\"'?_`|").find(static_cast<char>(character)) == std::string::npos)
        {
            font.maxAscent = std::max(font.maxAscent, slot->bitmap_top);
            font.maxDescent = std::max(font.maxDescent, glyph.height - slot->bitmap_top);
        }
        font.glyphs.push_back(std::move(glyph));
    }
    return true;
}

// Shelf packing, tallest glyphs first, into a square texture of the given size; false when the glyphs do
// not fit.
bool PackGlyphs(CFont& font, int textureSize)
{
    std::vector<CGlyph*> order;
    for (CGlyph& glyph : font.glyphs)
        order.push_back(&glyph);
    std::stable_sort(order.begin(), order.end(),
                     [](const CGlyph* a, const CGlyph* b) { return a->height > b->height; });
    int x = 0;
    int y = 0;
    int shelfHeight = 0;
    for (CGlyph* glyph : order)
    {
        const int w = glyph->width + 2 * kPadding;
        const int h = glyph->height + 2 * kPadding;
        if (x + w > textureSize)
        {
            x = 0;
            y += shelfHeight;
            shelfHeight = 0;
        }
        if (w > textureSize || y + h > textureSize)
            return false;
        glyph->x = x + kPadding;
        glyph->y = y + kPadding;
        x += w;
        shelfHeight = std::max(shelfHeight, h);
    }
    font.textureSize = textureSize;
    font.texels.assign(static_cast<std::size_t>(textureSize) * textureSize, 0);
    for (const CGlyph& glyph : font.glyphs)
        for (int r = 0; r < glyph.height; ++r)
            for (int c = 0; c < glyph.width; ++c)
            {
                // Glyph rows come top first; the texture's rows bottom first.
                const int row = glyph.y + glyph.height - 1 - r;
                font.texels[static_cast<std::size_t>(row) * textureSize + glyph.x + c] =
                    glyph.rows[static_cast<std::size_t>(r) * glyph.width + c];
            }
    return true;
}

class CWriter
{
public:
    explicit CWriter(bool bigEndian) : m_bigEndian(bigEndian) {}

    void Put(std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
        {
            const int shift = m_bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    bool m_bigEndian;
    std::vector<std::uint8_t> m_bytes;
};

std::vector<std::uint8_t> EncodeTxf(const CFont& font, bool bigEndian)
{
    CWriter out(bigEndian);
    out.Bytes() = {0xFF, 't', 'x', 'f'};
    out.Put(0x12345678, 4);
    out.Put(1, 4); // bitmap format
    out.Put(static_cast<std::uint32_t>(font.textureSize), 4);
    out.Put(static_cast<std::uint32_t>(font.textureSize), 4);
    out.Put(static_cast<std::uint32_t>(font.maxAscent), 4);
    out.Put(static_cast<std::uint32_t>(font.maxDescent), 4);
    out.Put(static_cast<std::uint32_t>(font.glyphs.size()), 4);
    for (const CGlyph& glyph : font.glyphs)
    {
        out.Put(static_cast<std::uint32_t>(glyph.code), 2);
        out.Put(static_cast<std::uint32_t>(glyph.width), 1);
        out.Put(static_cast<std::uint32_t>(glyph.height), 1);
        out.Put(static_cast<std::uint32_t>(static_cast<std::uint8_t>(glyph.xOffset)), 1);
        out.Put(static_cast<std::uint32_t>(static_cast<std::uint8_t>(glyph.yOffset)), 1);
        out.Put(static_cast<std::uint32_t>(static_cast<std::uint8_t>(glyph.advance)), 1);
        out.Put(0, 1);
        out.Put(static_cast<std::uint32_t>(glyph.x), 2);
        out.Put(static_cast<std::uint32_t>(glyph.y), 2);
    }
    const int size = font.textureSize;
    const int stride = (size + 7) / 8;
    for (int row = 0; row < size; ++row)
    {
        std::vector<std::uint8_t> bits(stride, 0);
        for (int i = 0; i < size; ++i)
            if (font.texels[static_cast<std::size_t>(row) * size + i])
                bits[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        out.Bytes().insert(out.Bytes().end(), bits.begin(), bits.end());
    }
    return out.Bytes();
}

// Renders at the largest pixel size whose tallest ASCII glyph reaches no higher than the target ascent and
// whose glyphs fit a texture of kTextureSizes.
bool MakeFont(FT_Library library, const std::filesystem::path& folder, const CFontRecipe& recipe, CFont& font)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, (folder / recipe.face).string().c_str(), 0, &face) != 0)
    {
        std::cerr << (folder / recipe.face).string() << ": cannot open the font\n";
        return false;
    }
    // The small texture serves when it holds the glyphs at the full size; else the large one, shrinking.
    bool made = false;
    bool first = true;
    for (int size = 2 * recipe.targetAscent; size > 4 && !made; --size)
    {
        if (!RenderGlyphs(face, recipe.characters, size, font) || font.maxAscent > recipe.targetAscent)
            continue;
        made = (first && PackGlyphs(font, kTextureSizes[0])) || PackGlyphs(font, kTextureSizes[1]);
        first = false;
    }
    FT_Done_Face(face);
    if (!made)
        std::cerr << "font " << recipe.id << ": the glyphs do not fit a " << kTextureSizes[1] << " texture\n";
    return made;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The overlay texts' 8 x 13 bitmap font beyond ASCII (toolbox/gl/GetBitmapFontGlyph draws ASCII from its
// own table): for each letter of Letters() the face has, a record of the code (16 bits, little-endian)
// and 13 rows from the bottom up, the most significant bit the leftmost pixel, the baseline on row 2.
// DejaVu Sans Mono at 12 pixels has the capitals of the hand-drawn ASCII glyphs (9 rows); ink outside the
// cell is cut.
constexpr int kBitmapRows = 13;
constexpr int kBitmapBaseline = 2;
constexpr int kBitmapPixelSize = 12;

bool MakeBitmapFont(FT_Library library, const std::filesystem::path& folder, std::vector<std::uint8_t>& bytes)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, (folder / "DejaVuSansMono.ttf").string().c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kBitmapPixelSize) != 0)
        return false;
    bool made = true;
    for (char32_t character : Letters())
    {
        if (FT_Get_Char_Index(face, character) == 0)
            continue;
        if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        {
            made = false;
            break;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        std::uint8_t rows[kBitmapRows] = {};
        // Centred in the 8-pixel cell, as the ASCII glyphs are.
        const int left = std::max(0, (8 - static_cast<int>(bitmap.width)) / 2);
        for (int r = 0; r < static_cast<int>(bitmap.rows); ++r)
        {
            const int row = kBitmapBaseline + slot->bitmap_top - 1 - r;
            if (row < 0 || row >= kBitmapRows)
                continue;
            for (int c = 0; c < static_cast<int>(bitmap.width) && left + c < 8; ++c)
                if ((bitmap.buffer[r * bitmap.pitch + c / 8] >> (7 - c % 8)) & 1)
                    rows[row] |= static_cast<std::uint8_t>(0x80u >> (left + c));
        }
        bytes.push_back(static_cast<std::uint8_t>(character & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(character >> 8));
        bytes.insert(bytes.end(), rows, rows + kBitmapRows);
    }
    FT_Done_Face(face);
    return made;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: MakeTextureFonts <DejaVu font folder> <output folder> <output list file>\n";
        return 2;
    }
    const std::filesystem::path fontFolder = argv[1];
    const std::filesystem::path outputFolder = argv[2];
    std::filesystem::create_directories(outputFolder);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        std::cerr << "cannot start FreeType\n";
        return 1;
    }
    std::string list = "# Generated by tools/MakeTextureFonts; do not edit.\n";
    int status = 0;
    for (const CFontRecipe& recipe : FontRecipes())
    {
        CFont font;
        const std::filesystem::path path = outputFolder / ("TXFFONT_" + std::to_string(recipe.id) + ".txf");
        if (!MakeFont(library, fontFolder, recipe, font) ||
            !WriteFile(path, EncodeTxf(font, recipe.bigEndian)))
        {
            std::cerr << path.string() << ": cannot make the font\n";
            status = 1;
            break;
        }
        list +=
            "TXFFONT " + std::to_string(recipe.id) + " " + std::filesystem::absolute(path).string() + "\n";
    }
    std::vector<std::uint8_t> bitmapFont;
    const std::filesystem::path bitmapPath = outputFolder / "BITMAPFONT_1.bin";
    if (status == 0 &&
        (!MakeBitmapFont(library, fontFolder, bitmapFont) || !WriteFile(bitmapPath, bitmapFont)))
    {
        std::cerr << bitmapPath.string() << ": cannot make the bitmap font\n";
        status = 1;
    }
    list += "BITMAPFONT 1 " + std::filesystem::absolute(bitmapPath).string() + "\n";
    FT_Done_FreeType(library);
    if (status == 0 && !WriteFile(argv[3], std::vector<std::uint8_t>(list.begin(), list.end())))
    {
        std::cerr << argv[3] << ": cannot write the list\n";
        status = 1;
    }
    return status;
}
