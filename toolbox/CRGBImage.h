#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An RGB picture in memory: a comment text, a width and a height, and three bytes per pixel (red, green,
// blue) with the rows stored from the bottom row of the picture up, the order in which OpenGL reads a
// framebuffer. Before the first Create it holds no pixels. Copies copy the pixels.
class CRGBImage
{
public:
    CRGBImage() = default;

    // Sizes the picture and fills it.
    // In:  width, height - pixels, >= 0 (0 gives a picture without pixel bytes);
    //      comment - stored as it is;
    //      pixels - width * height * 3 bytes, bottom row first, copied; null fills the picture with zeros.
    // Returns false, changing nothing, when the width or the height is negative.
    bool Create(int width, int height, const std::string& comment, const std::uint8_t* pixels = nullptr);

    // Reads a PPM file, binary ("P6") or plain ("P3"), of any maximum value from 1 to 65535 (two bytes
    // per binary sample above 255); samples are scaled to 0 .. 255 (see DecodePpm). The file's first row
    // is the top of the picture. The comment text of this image is kept.
    // In:  path - the file.
    // Out: error - on failure, one sentence naming the file, the place and what was expected.
    // Returns false, leaving the image unchanged, when the file cannot be read, does not begin with "P6"
    // or "P3", has a damaged header, a width or height of 0, a maximum value outside 1 .. 65535, fewer
    // samples than its size needs, or a sample above its maximum value.
    bool ReadPPM(const std::string& path, std::string& error);
    bool ReadPPM(const std::string& path);

    // ReadPPM over the bytes of a file already in memory; name is used in messages only.
    bool ReadPPMData(std::span<const std::uint8_t> bytes, const std::string& name, std::string& error);

    // Writes the picture as a binary PPM file: "P6", a comment line "# " + the first 23 characters of the
    // comment, "<width> <height> 255", each line ended by a line feed, then the rows from the top of the
    // picture down. The file is replaced as a whole (see WriteWholeFile).
    // In:  path - the file.
    // Out: error - on failure, one sentence naming the file and what went wrong.
    // Returns false when the image holds no pixels (no Create yet, or width or height 0) or the file cannot
    // be written.
    bool WritePPM(const std::string& path, std::string& error) const;
    bool WritePPM(const std::string& path) const;

    bool HasPixels() const { return m_hasPixels; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const std::string& GetComment() const { return m_comment; }

    // width * height * 3 bytes, bottom row first; empty before the first Create.
    std::span<const std::uint8_t> GetPixels() const { return m_pixels; }
    std::span<std::uint8_t> GetPixels() { return m_pixels; }

private:
    std::string m_comment;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
    bool m_hasPixels = false;
};
