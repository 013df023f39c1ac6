#pragma once

// A painter that records what the tree drawing asks for, so tests can check the picture without a display.

#include "trees/CTreePainter.h"

#include <string>
#include <vector>

struct CRecordingPainter : CTreePainter
{
    struct CText
    {
        int x, y;
        std::string text;
        CTreeRgb colour;
        int font;
    };
    struct CLine
    {
        int x0, y0, x1, y1;
        CTreeRgb colour;
        int width;
    };
    struct CFrame
    {
        CTreeRect rect;
        CTreeRgb colour;
    };

    std::vector<CText> texts;
    std::vector<CLine> lines;
    std::vector<CFrame> frames3d;
    std::vector<CTreeRect> ellipses;
    int font = 0;
    bool focus = false;

    void FillRect(const CTreeRect&, CTreeRgb) override {}
    void Draw3dRect(const CTreeRect& rect, CTreeRgb colour) override { frames3d.push_back({rect, colour}); }
    void DrawLine(int x0, int y0, int x1, int y1, CTreeRgb colour, int width) override
    {
        lines.push_back({x0, y0, x1, y1, colour, width});
    }
    void DrawRectangle(const CTreeRect&, CTreeRgb, int) override {}
    void DrawEllipse(const CTreeRect& rect, CTreeRgb, int, CTreeRgb) override { ellipses.push_back(rect); }
    void SetFont(int tenths) override { font = tenths; }
    // Every character 6 units wide at 10 points, 12 high.
    std::pair<int, int> MeasureText(const std::string& text) override
    {
        return {static_cast<int>(text.size()) * 6 * font / 100, 12 * font / 100};
    }
    void DrawText(int x, int y, const std::string& text, CTreeRgb colour, bool) override
    {
        texts.push_back({x, y, text, colour, font});
    }
    void DrawFocusRect(const CTreeRect&) override { focus = true; }

    // The colour of the last text drawn with these characters (the label itself, after its shadow).
    const CText* LastText(const std::string& text) const
    {
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->text == text)
                return &*it;
        return nullptr;
    }
};
