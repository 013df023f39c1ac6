/*
 * Turns UTF-8 text into code points and draws each one as a bitmap at OpenGL's raster position.
 * That position is the only cursor: each glyph advances it, and the control characters read it
 * back and set it anew. The column count uses the same advance as the drawing, so line breaking
 * and drawing agree.
 */
#include "toolbox/gl/DrawBitmapText.h"

#include "toolbox/DecodeUtf8.h"
#include "toolbox/gl/GetBitmapFontGlyph.h"

#include <GL/gl.h>

namespace
{

constexpr float kLineFeedPixels = 20.0f;
constexpr float kTabPixels = 40.0f;
constexpr float kAdvancePixels = 10.0f;

void MoveRasterBy(float dx, float dy)
{
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    glRasterPos3f(raster[0] + dx, raster[1] + dy, raster[2]);
}

} // namespace

void DrawBitmapText(std::string_view text, float x, float y, float z)
{
    // Glyph rows are single bytes.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glRasterPos3f(x, y, z);
    for (const char32_t c : DecodeUtf8(text))
    {
        if (c == '\r')
        {
            // Only x returns to the start; the current y is kept, so a carriage return after line
            // feeds stays on the lower line.
            GLfloat raster[4];
            glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
            glRasterPos3f(x, raster[1], z);
        }
        else if (c == '\n')
            MoveRasterBy(0.0f, -kLineFeedPixels);
        else if (c == '\t')
            MoveRasterBy(kTabPixels, 0.0f);
        else if (c < 32 || c == 127)
            continue;
        else if (const std::uint8_t* glyph = GetBitmapFontGlyph(static_cast<int>(c)))
            glBitmap(8, 13, 0.0f, 2.0f, kAdvancePixels, 0.0f, glyph);
        else if (const std::uint8_t* mark = GetBitmapFontGlyph(static_cast<int>(kReplacementCharacter)))
            glBitmap(8, 13, 0.0f, 2.0f, kAdvancePixels, 0.0f, mark);
    }
    glPopClientAttrib();
}

int BitmapTextColumns(int widthPixels, int left)
{
    // Every glyph advances kAdvancePixels; the last needs only its 8 pixels of ink.
    const int room = widthPixels - 2 * left;
    // With widthPixels 100 and left 10 the room is 80, giving 72 / 10 + 1 = 8 columns, which cover
    // 7 * 10 + 8 = 78 pixels.
    return room < 8 ? 0 : (room - 8) / static_cast<int>(kAdvancePixels) + 1;
}

void DrawBitmapTextAt(std::string_view text, const Toolbox::CVector<float>& at)
{
    DrawBitmapText(text, at.x, at.y, at.z);
}
