#pragma once

#include "platform/CAviWriter.h"

#include <cstdint>
#include <string>

class wxWindow;
class wxSize;

// Records a movie of a view's frames into an AVI file (Platform::CAviWriter): uncompressed 24-bit frames
// or Motion-JPEG frames encoded through wx's JPEG handler. Failures are shown to the user in a message box.
// UI thread only.
class CAviRecorder
{
public:
    CAviRecorder() = default;
    ~CAviRecorder();
    CAviRecorder(const CAviRecorder&) = delete;
    CAviRecorder& operator=(const CAviRecorder&) = delete;

    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    const std::string& GetFileName() const { return m_fileName; }
    // Appends ".avi" unless the name contains "avi" anywhere (exact case).
    void EnsureAviExtension();
    void SetFramesPerSecond(int framesPerSecond) { m_framesPerSecond = framesPerSecond; }
    int GetFramesPerSecond() const { return m_framesPerSecond; }
    void SetCodec(Platform::CAviWriter::Codec codec) { m_codec = codec; }

    // Frame size from the window's client size, each side rounded down to a multiple of 4.
    void SetFrameSizeFromWindow(const wxWindow& window);
    // The frame size SetFrameSizeFromWindow takes from window.
    static wxSize GetFrameSizeOf(const wxWindow& window);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Bytes of one frame: rows of width x 3 bytes padded to 4, times height.
    std::uint32_t GetImageSize() const;

    // Creates the file. A failure shows why ("AVI Engine failed to initialize. Check filename %s." with the
    // reason, or "AVI Stream creation failed. Check Bitmap info." for an empty frame size or a frame rate
    // below 1) and answers false.
    bool Open();

    // Appends one frame of GetImageSize bytes: rows from the bottom up, blue, green, red per pixel. The
    // first failed write (a full disk, the largest size the file can hold) shows "Unable to write data to
    // stream." with the reason and answers false; from then on HasFailed holds and frames are refused
    // without a word. The frame counter rises either way.
    bool AddFrame(const std::uint8_t* pixels);
    // True once a frame could not be written: the recording should stop.
    bool HasFailed() const { return m_failed; }

    // Finishes the file; a failure shows "Unable to write data to stream." and answers false (after a
    // failed frame the file keeps the frames written before it, and nothing more is said). A movie
    // without a frame is not written: "No frames were recorded, so <file> was not written." and false.
    bool Close();

    int GetFrameCounter() const { return m_frameCounter; }

private:
    bool EncodeJpeg(const std::uint8_t* pixels, std::string& jpeg) const;

    std::string m_fileName = "Untitled.avi";
    int m_framesPerSecond = 30;
    Platform::CAviWriter::Codec m_codec = Platform::CAviWriter::Codec::Uncompressed;
    int m_width = 0;
    int m_height = 0;
    int m_frameCounter = 0;
    bool m_failed = false;
    Platform::CAviWriter m_writer;
};
