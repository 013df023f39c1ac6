#pragma once

// A colour of three double components red, green, blue, normally in 0..1. Blending sums weighted colours
// in it, with channels on the 0..255 scale. Default-constructed it is (0, 0, 0).
struct Color
{
    // How the three numbers of the constructor are read.
    enum Kind
    {
        kRgb = 0, // red, green, blue; each clamped to 0..1
        kHsl = 1, // hue (degrees), saturation, lightness
        kHls = 2, // hue (degrees), lightness, saturation
    };

    double r = 0, g = 0, b = 0;

    Color() = default;
    // The colour (a, b, c) read by kind; hue wraps into 0..360, lightness and saturation clamp to 0..1, and
    // every resulting component is clamped to 0..1. An unknown kind gives (0, 0, 0).
    Color(double a, double b, double c, int kind);

    void Clear() { r = g = b = 0; }
    double operator[](int k) const { return k == 0 ? r : k == 1 ? g : b; }
    double& operator[](int k) { return k == 0 ? r : k == 1 ? g : b; }

    Color& operator+=(const Color& o)
    {
        r += o.r, g += o.g, b += o.b;
        return *this;
    }
    Color& operator*=(double s)
    {
        r *= s, g *= s, b *= s;
        return *this;
    }
    Color& operator/=(double s)
    {
        r /= s, g /= s, b /= s;
        return *this;
    }
    friend Color operator+(Color a, const Color& o) { return a += o; }
    friend Color operator*(Color a, double s) { return a *= s; }
    friend Color operator*(double s, Color a) { return a *= s; }
    bool operator==(const Color&) const = default;
};
