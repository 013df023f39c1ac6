#pragma once

#include <cstdint>
#include <string>
#include <utility>

struct CTreeRgb
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const CTreeRgb& other) const = default;
};

struct CTreeRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    CTreeRect Grown(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// What the tree drawing needs of a device: the screen, a printer page or an off-screen image. Coordinates
// are device pixels; fonts are the program's sans-serif face in tenths of a point.
class CTreePainter
{
public:
    virtual ~CTreePainter() = default;
    virtual void FillRect(const CTreeRect& rect, CTreeRgb colour) = 0;
    // A one-pixel frame just inside rect.
    virtual void Draw3dRect(const CTreeRect& rect, CTreeRgb colour) = 0;
    // A solid line of the given pen width (at least 1).
    virtual void DrawLine(int x0, int y0, int x1, int y1, CTreeRgb colour, int width) = 0;
    // The outline of rect with a pen of the given width, not filled.
    virtual void DrawRectangle(const CTreeRect& rect, CTreeRgb pen, int width) = 0;
    // An ellipse in rect, filled with fill and outlined with pen (width 0: one pixel).
    virtual void DrawEllipse(const CTreeRect& rect, CTreeRgb pen, int penWidth, CTreeRgb fill) = 0;
    virtual void SetFont(int tenthsOfPoint) = 0;
    // Width and height of text, one line, in the current font.
    virtual std::pair<int, int> MeasureText(const std::string& text) = 0;
    // Text in the current font with its top at y: centred on x, or starting at x. Transparent background.
    virtual void DrawText(int x, int y, const std::string& text, CTreeRgb colour, bool centred) = 0;
    virtual void DrawFocusRect(const CTreeRect& rect) = 0;
};
