#include "toolbox/gl/DrawBitmapText.h"

#include "toolbox/gl/GetBitmapFontGlyph.h"

#include <GL/gl.h>

namespace
{

constexpr float kLineFeedPixels = 20.0f;
constexpr float kTabPixels = 40.0f;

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
    for (char c : text)
    {
        if (c == '\r')
        {
            GLfloat raster[4];
            glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
            glRasterPos3f(x, raster[1], z);
        }
        else if (c == '\n')
            MoveRasterBy(0.0f, -kLineFeedPixels);
        else if (c == '\t')
            MoveRasterBy(kTabPixels, 0.0f);
        else if (const std::uint8_t* glyph = GetBitmapFontGlyph(static_cast<unsigned char>(c)))
            glBitmap(8, 13, 0.0f, 2.0f, 10.0f, 0.0f, glyph);
    }
    glPopClientAttrib();
}

void DrawBitmapTextAt(std::string_view text, const Toolbox::CVector<float>& at)
{
    DrawBitmapText(text, at.x, at.y, at.z);
}
