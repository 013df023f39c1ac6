/*
 * Loads a texture-mapped font from a resource or a stream and draws UTF-8 text with it in
 * fixed-function OpenGL. Loading reads the header, the glyph records and the image into a new data
 * block, which becomes the font's data when all of them were readable; a failed load leaves no
 * font. Measuring and drawing look glyphs up in that block and do nothing without it. DrawText
 * binds no texture itself, so it relies on Begin before it, which sets the state and uploads the
 * texture, and on End after it, which undoes both.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CTextureFont.h"

#include "platform/Resources.h"
#include "toolbox/CGenericFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/DecodeUtf8.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <new>

namespace
{

constexpr int kMaxTextureArea = 512 * 512;
// Bytes per record as ReadGlyphs takes them: code 2, six single-byte fields, x 2 and y 2.
constexpr int kGlyphRecordSize = 12;

// Shows the wait cursor while a font loads, when there is a wx application to show it.
class CWaitCursor
{
public:
    CWaitCursor()
    {
        if (wxTheApp && wxIsMainThread())
            m_cursor = std::make_unique<wxBusyCursor>();
    }

private:
    // Held as a member, so the cursor is restored on each way out of the loading scope, exceptions
    // included.
    std::unique_ptr<wxBusyCursor> m_cursor;
};

} // namespace

CTextureFont::CTextureFont()
{
    SelectFont(12, 7);
}

CTextureFont::~CTextureFont()
{
    FreeFontData();
}

int CTextureFont::GetResourceId(int kind)
{
    static constexpr std::array<int, 17> kIds = {170, 171, 172, 161, 163, 174, 173, 175, 176,
                                                 178, 177, 165, 166, 162, 168, 167, 169};
    // A kind outside 0..16 gets 168, the resource of kind 14.
    return kind >= 0 && kind < static_cast<int>(kIds.size()) ? kIds[kind] : 168;
}

void CTextureFont::SelectFont(int size, int kind)
{
    // The old font goes first: when the resource is missing, the object remembers the new kind and
    // size but has no glyphs.
    FreeFontData();
    m_kind = kind;
    m_size = size;
    const Platform::CResource resource = Platform::FindResource("TXFFONT", GetResourceId(kind));
    if (!resource.IsValid())
        return;
    Toolbox::CMemoryFile file;
    if (!file.Assign(resource.data, resource.size))
        return;
    LoadFont(file);
}

void CTextureFont::FreeFontData()
{
    m_data.reset();
}

bool CTextureFont::LoadFont(Toolbox::CGenericFile& stream)
{
    CWaitCursor wait;
    FreeFontData();
    // -1 lies outside the levels 0..255 that SetOpacity produces, so it marks that none has been
    // set for this font.
    m_opacity = -1;
    try
    {
        // Filled apart from m_data, so a font that breaks off halfway is discarded whole.
        auto data = std::make_unique<CTextureFontData>();
        if (!ReadFont(stream, *data))
        {
            m_lastError = kNotATextureFont;
            return false;
        }
        m_data = std::move(data);
    }
    catch (const std::bad_alloc&)
    {
        m_lastError = kOutOfMemory;
        return false;
    }
    return true;
}

bool CTextureFont::ReadFont(Toolbox::CGenericFile& stream, CTextureFontData& data)
{
    static constexpr unsigned char kMagic[4] = {0xFF, 't', 'x', 'f'};
    unsigned char magic[4] = {};
    unsigned endianness = 0;
    if (!stream.ReadUCharArray(magic, 4) || !std::equal(magic, magic + 4, kMagic) ||
        !stream.ReadUInt(&endianness))
        return false;
    // The marker tells the file's byte order: when it reads as 0x78563412, the stream is set to
    // the opposite order, which then holds for all later fields.
    if (endianness == 0x78563412u)
        stream.SetLittleEndian(!stream.IsLittleEndian());
    else if (endianness != 0x12345678u)
        return false;
    int format = 0;
    if (!stream.ReadInt(&format) || !stream.ReadInt(&data.textureWidth) ||
        !stream.ReadInt(&data.textureHeight) || !stream.ReadInt(&data.maxAscent) ||
        !stream.ReadInt(&data.maxDescent) || !stream.ReadInt(&data.glyphCount))
        return false;
    if (!ReadGlyphs(stream, data))
        return false;
    // Needs the texture size and the glyph records, both read by now. The image follows the
    // records in the stream, so it has to be read after them.
    BuildQuads(data);
    return ReadImage(stream, format, data);
}

bool CTextureFont::ReadGlyphs(Toolbox::CGenericFile& stream, CTextureFontData& data)
{
    // A count that the stream cannot hold is refused before memory is taken for it: with 100 bytes
    // left, at most 8 records pass. A negative remainder skips this test, and the reads below find
    // the end themselves.
    const long remaining = stream.GetRemaining();
    if (data.glyphCount < 0 || (remaining >= 0 && data.glyphCount > remaining / kGlyphRecordSize))
        return false;
    data.glyphs.resize(static_cast<std::size_t>(data.glyphCount));
    for (TXFGlyphInfo& glyph : data.glyphs)
    {
        char xOffset = 0;
        char yOffset = 0;
        char advance = 0;
        if (!stream.ReadUShort(&glyph.code) || !stream.ReadUChar(&glyph.width) ||
            !stream.ReadUChar(&glyph.height) || !stream.ReadChar(&xOffset) || !stream.ReadChar(&yOffset) ||
            !stream.ReadChar(&advance) || !stream.ReadUChar(&glyph.reserved) || !stream.ReadShort(&glyph.x) ||
            !stream.ReadShort(&glyph.y))
            return false;
        // Plain char is unsigned on some platforms; the cast keeps a stored 0xFD at -3 there too.
        glyph.xOffset = static_cast<std::int8_t>(xOffset);
        glyph.yOffset = static_cast<std::int8_t>(yOffset);
        glyph.advance = static_cast<std::int8_t>(advance);
    }
    return true;
}

void CTextureFont::BuildQuads(CTextureFontData& data)
{
    const float w = static_cast<float>(data.textureWidth);
    const float h = static_cast<float>(data.textureHeight);
    // Half a texel, which moves the coordinates from texel edges to texel centres: x = 10 in a
    // texture 256 wide becomes 10.5 / 256.
    const float xs = 0.5f / w;
    const float ys = 0.5f / h;
    data.quads.resize(data.glyphs.size());
    int lowest = 0xFFFF;
    int highest = 0;
    for (std::size_t i = 0; i < data.glyphs.size(); ++i)
    {
        const TXFGlyphInfo& g = data.glyphs[i];
        TXFGlyphQuad& q = data.quads[i];
        const float left = g.x / w + xs;
        const float right = (g.x + g.width) / w + xs;
        const float bottom = g.y / h + ys;
        const float top = (g.y + g.height) / h + ys;
        const auto x0 = static_cast<short>(g.xOffset);
        const auto y0 = static_cast<short>(g.yOffset);
        const auto x1 = static_cast<short>(g.xOffset + g.width);
        const auto y1 = static_cast<short>(g.yOffset + g.height);
        q.corners[0] = {{left, bottom}, {x0, y0}};
        q.corners[1] = {{right, bottom}, {x1, y0}};
        q.corners[2] = {{right, top}, {x1, y1}};
        q.corners[3] = {{left, top}, {x0, y1}};
        q.advance = g.advance;
        lowest = std::min<int>(lowest, g.code);
        highest = std::max<int>(highest, g.code);
    }
    if (data.glyphs.empty())
        lowest = highest = 0;
    data.lowestCode = lowest;
    // The table has one slot per code from the lowest to the highest, null where the font has no
    // glyph: codes 65, 66 and 97 give 33 slots.
    data.codeRange = data.glyphs.empty() ? 0 : highest - lowest + 1;
    data.lookup.assign(static_cast<std::size_t>(data.codeRange), nullptr);
    // Of two glyphs with the same code the later one wins. The slots point into quads, so that
    // vector must not be resized after this.
    for (std::size_t i = 0; i < data.glyphs.size(); ++i)
        data.lookup[data.glyphs[i].code - lowest] = &data.quads[i];
}

bool CTextureFont::ReadImage(Toolbox::CGenericFile& stream, int format, CTextureFontData& data)
{
    // Another format is not an error: the font keeps its glyph measures, and no image is read.
    if (format != 0 && format != 1)
        return true;
    const int width = data.textureWidth;
    const int height = data.textureHeight;
    // The limit is on the area, not on a side: 1024 x 256 passes, 1024 x 512 does not. Dividing
    // avoids the overflow that width * height could cause before the check.
    if (width < 1 || height < 1 || width > kMaxTextureArea / height)
        return false;
    data.imageSize = width * height;
    // Bitmap rows are padded to whole bytes, so 10 pixels take 2 bytes.
    const int stride = (width + 7) / 8;
    const int storedSize = format == 0 ? data.imageSize : stride * height;
    const long remaining = stream.GetRemaining();
    if (remaining >= 0 && storedSize > remaining)
        return false;
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(storedSize));
    if (!stream.ReadUCharArray(stored.data(), static_cast<unsigned>(storedSize)))
        return false;
    const std::size_t size = static_cast<std::size_t>(data.imageSize);
    data.bitmap = format == 1;
    if (format == 0)
    {
        data.baseImage = std::move(stored);
        return true;
    }
    data.baseImage.assign(size, 0);
    // Expands bits to one byte per pixel, the layout of format 0. The lowest bit is the leftmost
    // pixel: pixel 10 of a row is bit 2 of its byte 1.
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < width; ++i)
            if (stored[static_cast<std::size_t>(row) * stride + i / 8] & (1u << (i % 8)))
                data.baseImage[static_cast<std::size_t>(row) * width + i] = 255;
    return true;
}

const TXFGlyphQuad* CTextureFont::FindGlyph(int code) const
{
    if (!m_data)
        return nullptr;
    const CTextureFontData& d = *m_data;
    auto inRange = [&d](int c) { return c >= d.lowestCode && c < d.lowestCode + d.codeRange; };
    if (!inRange(code))
        return nullptr;
    if (const TXFGlyphQuad* quad = d.lookup[code - d.lowestCode])
        return quad;
    // The code lies in the table but has no glyph of its own; an ASCII letter then tries its other
    // case.
    int other = -1;
    if (code >= 'a' && code <= 'z')
        other = code - 'a' + 'A';
    else if (code >= 'A' && code <= 'Z')
        other = code - 'A' + 'a';
    return other >= 0 && inRange(other) ? d.lookup[other - d.lowestCode] : nullptr;
}

// Tries the character itself, then the replacement character, then '?'. Null when the font has
// none of them; measuring and drawing then both skip the character.
const TXFGlyphQuad* CTextureFont::FindDrawnGlyph(int code) const
{
    if (const TXFGlyphQuad* quad = FindGlyph(code))
        return quad;
    if (const TXFGlyphQuad* mark = FindGlyph(static_cast<int>(kReplacementCharacter)))
        return mark;
    return FindGlyph('?');
}

void CTextureFont::SetOpacity(float opacity)
{
    float scaled = opacity * 255.0f;
    // Clamped before the conversion, which cuts the fraction off: 0.5 gives 127.5 and so level
    // 127.
    scaled = std::clamp(scaled, 0.0f, 255.0f);
    const int level = static_cast<int>(scaled);
    if (level != m_opacity)
        m_opacity = level;
}

unsigned CTextureFont::UploadTexture(unsigned textureName, bool mipmaps, float opacity)
{
    if (!m_data)
        return 0;
    SetOpacity(opacity);
    CTextureFontData& d = *m_data;
    // The caller's name is taken when the font holds none, and 0 asks OpenGL for a new one. A font
    // that already has a name keeps it and ignores the argument. End deletes the texture whichever
    // way the name came.
    if (d.textureName == 0)
    {
        d.textureName = textureName;
        if (d.textureName == 0)
            glGenTextures(1, &d.textureName);
    }
    glBindTexture(GL_TEXTURE_2D, d.textureName);
    const std::uint8_t* image = d.GetOpacityImage(m_opacity);
    if (!image)
        return d.textureName;
    if (mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_INTENSITY4, d.textureWidth, d.textureHeight, GL_LUMINANCE,
                          GL_UNSIGNED_BYTE, image);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_INTENSITY4, d.textureWidth, d.textureHeight, 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, image);
    return d.textureName;
}

void CTextureFont::Begin(float opacity)
{
    // Pairs with the glPopAttrib in End; a Begin without its End leaves an entry on OpenGL's
    // limited attribute stack.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glDisable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    // An intensity texture supplies alpha as well as colour, so the empty texels around a glyph
    // fail this test and write neither colour nor depth.
    glAlphaFunc(GL_GREATER, 0.00125f);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    UploadTexture(0, true, opacity);
}

void CTextureFont::End()
{
    // The name is given back with the texture: a kept name could be handed to another texture meanwhile.
    if (m_data && m_data->textureName != 0)
    {
        glDeleteTextures(1, &m_data->textureName);
        m_data->textureName = 0;
    }
    // Runs even when there is no font, because Begin has pushed in that case too.
    glPopAttrib();
}

// Results are in font units, before the scaling of DrawText. The width adds up the advances of the
// same glyphs that DrawGlyph picks, so it matches what is drawn. Ascent and descent belong to the
// whole font and are set even for empty text.
void CTextureFont::MeasureText(std::string_view text, int& width, int& ascent, int& descent) const
{
    width = ascent = descent = 0;
    if (!m_data)
        return;
    for (char32_t c : DecodeUtf8(text))
        if (const TXFGlyphQuad* quad = FindDrawnGlyph(static_cast<int>(c)))
            width += static_cast<int>(quad->advance);
    ascent = m_data->maxAscent;
    descent = m_data->maxDescent;
}

void CTextureFont::DrawText(std::string_view text, float height, bool mirrored, bool centred) const
{
    if (!m_data)
        return;
    int mWidth = 0;
    int ascent = 0;
    int descent = 0;
    MeasureText("M", mWidth, ascent, descent);
    // The width of "M" is the divisor of the scale below.
    if (mWidth == 0)
        return;
    int width = 0;
    MeasureText(text, width, ascent, descent);
    // Makes the advance of an "M" equal to m_size * height: size 12, height 0.5 and an advance of
    // 24 give a scale of 0.25.
    const float s = static_cast<float>(m_size) * height / static_cast<float>(mWidth);
    glPushMatrix();
    // The half turn about the y axis makes the text run towards negative x, so it starts from its
    // far end: a width of 40 covers 40 down to 0, or 20 down to -20 when centred, each times the
    // scale.
    if (mirrored)
    {
        const int w = centred ? width / 2 : width;
        glTranslatef(static_cast<float>(w) * s, 0.0f, 0.0f);
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    }
    else if (centred)
    {
        glTranslatef(-s * static_cast<float>(width / 2), 0.0f, 0.0f);
    }
    // Applied after the shift, which is already in the caller's units; from here on glyph corners
    // and advances count in font units.
    glScalef(s, s, s);
    for (char32_t c : DecodeUtf8(text))
        DrawGlyph(static_cast<int>(c));
    glPopMatrix();
}

void CTextureFont::DrawGlyph(int code) const
{
    const TXFGlyphQuad* quad = FindDrawnGlyph(code);
    if (!quad)
        return;
    // Each glyph has its own glBegin and glEnd, since the matrix may not be changed between them.
    glBegin(GL_QUADS);
    for (const TXFGlyphQuad::CCorner& corner : quad->corners)
    {
        // The texture coordinate comes first because glVertex takes the one current at that
        // moment.
        glTexCoord2fv(corner.texture);
        glVertex2sv(corner.vertex);
    }
    glEnd();
    // Moves the origin to where the next glyph starts; the glPopMatrix in DrawText takes all these
    // steps back.
    glTranslatef(quad->advance, 0.0f, 0.0f);
}
