#pragma once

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

// A loaded texture font: the TXF header values, the glyphs and the texture in 256 opacity levels.
struct CTextureFontData
{
    static constexpr int kOpacityLevels = 256;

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
    // kOpacityLevels images of imageSize bytes one after another: for a bitmap font image k holds k where
    // the font has ink, for a byte-image font each is a copy of the base image.
    std::vector<std::uint8_t> opacityImages;
    int imageSize = 0;

    std::vector<TXFGlyphInfo> glyphs;
    std::vector<TXFGlyphQuad> quads;         // one per glyph
    std::vector<const TXFGlyphQuad*> lookup; // by code - lowestCode; null where the font has no glyph

    // The image of opacity level k (0..255), or null when the font has no image.
    const std::uint8_t* GetOpacityImage(int level) const
    {
        return opacityImages.empty() ? nullptr
                                     : opacityImages.data() + static_cast<std::size_t>(level) * imageSize;
    }
};
