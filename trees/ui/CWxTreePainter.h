#pragma once

#include "trees/CTreePainter.h"

class wxDC;

// The tree drawing on a wx device context (a window, a memory bitmap or a printer page). Text is drawn
// in DejaVu Sans with a transparent background.
class CWxTreePainter : public CTreePainter
{
public:
    explicit CWxTreePainter(wxDC& dc);

    void FillRect(const CTreeRect& rect, CTreeRgb colour) override;
    void Draw3dRect(const CTreeRect& rect, CTreeRgb colour) override;
    void DrawLine(int x0, int y0, int x1, int y1, CTreeRgb colour, int width) override;
    void DrawRectangle(const CTreeRect& rect, CTreeRgb pen, int width) override;
    void DrawEllipse(const CTreeRect& rect, CTreeRgb pen, int penWidth, CTreeRgb fill) override;
    void SetFont(int tenthsOfPoint) override;
    std::pair<int, int> MeasureText(const std::string& text) override;
    void DrawText(int x, int y, const std::string& text, CTreeRgb colour, bool centred) override;
    void DrawFocusRect(const CTreeRect& rect) override;

    // The program's tree font at the given size.
    static class wxFont MakeFont(int tenthsOfPoint);

private:
    wxDC& m_dc;
};
