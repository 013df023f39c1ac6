#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// One glyph of a texture font as drawn: four corners (bottom-left, bottom-right, top-right, top-left), each
// a texture coordinate and a vertex in font units, then the advance to the next glyph.
struct TXFGlyphQuad
{
    struct CCorner
    {
        float texture[2];
        short vertex[2];
    };
    CCorner corners[4];
    float advance;
};

// A glyph record as stored in a TXF image.
struct TXFGlyphInfo
{
    std::uint16_t code = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::int8_t xOffset = 0;
    std::int8_t yOffset = 0;
    std::int8_t advance = 0;
    std::uint8_t reserved = 0;
    std::int16_t x = 0; // lower-left corner in the texture
    std::int16_t y = 0;
};

// A loaded texture font: the TXF header values, the glyphs and the texture, drawn in 256 opacity levels.
struct CTextureFontData
{
    unsigned textureName = 0; // GL texture object while the font is between Begin and End
    int textureWidth = 0;
    int textureHeight = 0;
    int maxAscent = 0;
    int maxDescent = 0;
    int glyphCount = 0;
    int lowestCode = 0;
    int codeRange = 0; // highest - lowest + 1

    // One byte per texel, rows from the bottom; empty for a font whose format holds no image.
    std::vector<std::uint8_t> baseImage;
    // True for a bitmap font: its level-k image holds k where the font has ink and 0 elsewhere. The level
    // images of a byte-image font are the base image itself.
    bool bitmap = false;
    int imageSize = 0;

    std::vector<TXFGlyphInfo> glyphs;
    std::vector<TXFGlyphQuad> quads;         // one per glyph
    std::vector<const TXFGlyphQuad*> lookup; // by code - lowestCode; null where the font has no glyph

    // The image of opacity level k (0..255), imageSize bytes, or null when the font has no image. A bitmap
    // font's image is made when its level is asked for (one level at a time: the pointer stays valid until
    // another level is asked for), so that loading a font does not write every level.
    const std::uint8_t* GetOpacityImage(int level) const
    {
        if (baseImage.empty())
            return nullptr;
        if (!bitmap)
            return baseImage.data();
        if (level != m_levelImageLevel)
        {
            m_levelImage.resize(baseImage.size());
            const auto value = static_cast<std::uint8_t>(level);
            std::transform(baseImage.begin(), baseImage.end(), m_levelImage.begin(),
                           [value](std::uint8_t ink) { return ink != 0 ? value : std::uint8_t{0}; });
            m_levelImageLevel = level;
        }
        return m_levelImage.data();
    }

private:
    mutable std::vector<std::uint8_t> m_levelImage;
    mutable int m_levelImageLevel = -1;
};
