#pragma once

#include "views/CTextureFontData.h"

#include <memory>
#include <string>
#include <string_view>

namespace Toolbox
{
class CGenericFile;
}

// A texture-mapped font read from a TXFFONT resource (TXF image: magic 0xFF 't' 'x' 'f', an endianness
// word, format, texture size, maximum ascent and descent, glyph records, then the texture as bytes or as a
// bitmap). Text is drawn as textured quads in the current model-view frame, so it scales with the scene.
// The GL calls need the caller's context current; UI thread only.
class CTextureFont
{
public:
    // Last-error texts.
    static constexpr const char* kNoError = "No error";
    static constexpr const char* kNotATextureFont = "not a texture font file.";
    static constexpr const char* kOutOfMemory = "out of memory.";

    // No font, then SelectFont(12, 7).
    CTextureFont();
    ~CTextureFont();
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;

    // The TXFFONT resource id of a font kind 0..16; 168 for any other kind.
    static int GetResourceId(int kind);

    // Frees the current font and loads the font of `kind` from its resource. The kind and the size are kept
    // also when the resource is missing or damaged (the font then has no data).
    // In: size - the width of an "M" in units per unit of requested height (see DrawText); kind - 0..16.
    void SelectFont(int size, int kind);

    // Replaces the font with the TXF image read from the stream's current position (the stream's byte
    // order follows the image's endianness word). The texture is uploaded later, by Begin.
    // Returns false, leaving no font and the reason in GetLastError, when the magic or endianness word is
    // wrong, the image ends early or announces a glyph table, texture or image larger than the bytes left
    // or than 512 x 512 texels ("not a texture font file."), or memory runs out ("out of memory.").
    // A format other than 0 (bytes) or 1 (bitmap) loads the glyphs without an image and succeeds.
    bool LoadFont(Toolbox::CGenericFile& stream);

    // Frees the font data (nothing when there is none).
    void FreeFontData();

    // The quad of a character code: none outside the font's code range; else the glyph when present,
    // otherwise for a letter the glyph of its other case when that code lies inside the range.
    const TXFGlyphQuad* FindGlyph(int code) const;

    // The quad drawn for a character code: FindGlyph's, else the font's replacement mark (U+FFFD, or "?"
    // in a font without it), so that a character the font lacks shows as a mark instead of vanishing.
    // None only for a font that has neither.
    const TXFGlyphQuad* FindDrawnGlyph(int code) const;

    // Sets the opacity level to opacity x 255, clamped to 0..255 and truncated.
    void SetOpacity(float opacity);

    // Binds the font's texture (taking textureName, or generating one, when the font has none yet) and
    // uploads the image of the opacity level as GL_INTENSITY4 from luminance bytes, with mipmaps when
    // asked. Returns the texture name, 0 without font data.
    unsigned UploadTexture(unsigned textureName, bool mipmaps, float opacity);

    // Pushes all attributes and sets the text state: 2-D texturing, linear minification, alpha test above
    // 0.00125, blending on, lighting off; then uploads the texture (with mipmaps) at the opacity.
    void Begin(float opacity);

    // Deletes the texture (the next Begin makes a new one) and pops the attributes of Begin.
    void End();

    // Width (sum of the truncated advances of the glyphs FindDrawnGlyph gives for the characters of the
    // UTF-8 text), and the font's maximum ascent and descent; all 0 without font data.
    void MeasureText(std::string_view text, int& width, int& ascent, int& descent) const;

    // Draws the UTF-8 text from the current origin along x (a character the font lacks as its replacement
    // mark), scaled so that an "M" is size x height units wide.
    // mirrored: laid out from its right end and turned about y, so that it reads correctly from behind.
    // centred: centred on the origin. Nothing without font data or when the font has no "M".
    void DrawText(std::string_view text, float height, bool mirrored, bool centred) const;

    // Draws the glyph FindDrawnGlyph gives for a character code as a quad and moves the origin by its
    // advance; nothing when it gives none.
    void DrawGlyph(int code) const;

    int GetKind() const { return m_kind; }
    int GetSize() const { return m_size; }
    const std::string& GetLastError() const { return m_lastError; }
    bool HasFont() const { return m_data != nullptr; }
    const CTextureFontData* GetFontData() const { return m_data.get(); }
    int GetOpacityLevel() const { return m_opacity; }

private:
    bool ReadFont(Toolbox::CGenericFile& stream, CTextureFontData& data);
    static bool ReadGlyphs(Toolbox::CGenericFile& stream, CTextureFontData& data);
    static void BuildQuads(CTextureFontData& data);
    static bool ReadImage(Toolbox::CGenericFile& stream, int format, CTextureFontData& data);

    int m_kind = 7;
    int m_size = 12;
    std::string m_lastError = kNoError;
    std::unique_ptr<CTextureFontData> m_data;
    int m_opacity = -1;
};
