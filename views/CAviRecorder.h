#pragma once

#include "platform/CAviWriter.h"
#include "platform/CMovieFramePacer.h"

#include <chrono>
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
    // Appends ".avi" unless the name ends in it (exact case).
    void EnsureAviExtension();
    void SetFramesPerSecond(int framesPerSecond)
    {
        m_framesPerSecond = framesPerSecond;
        m_pacer = Platform::CMovieFramePacer(framesPerSecond);
    }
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
    // without a word. The frame counter rises by the frames due either way.
    // The picture is written as often as the movie's rate needs by the time it was taken (Open starts the
    // clock; CMovieFramePacer): a view slower than the rate has its pictures repeated, so that the movie
    // lasts as long as the recording; a picture taken before its frame is due is left out.
    bool AddFrame(const std::uint8_t* pixels);
    // The same for a picture taken seconds after the recording started.
    bool AddFrameAt(const std::uint8_t* pixels, double seconds);
    // At the end of a recording: the last picture (pixels, as the view gave it last) held until now, so
    // that the movie lasts until Stop. Nothing before the first picture or after a failed frame.
    bool HoldLastPictureUntilNow(const std::uint8_t* pixels);
    // The pacing of the pictures so far (how many, how fast the view gave them).
    const Platform::CMovieFramePacer& GetPacer() const { return m_pacer; }
    // True once a frame could not be written: the recording should stop.
    bool HasFailed() const { return m_failed; }

    // Finishes the file; a failure shows "Unable to write data to stream." and answers false (after a
    // failed frame the file keeps the frames written before it, GetFramesKept, and nothing more is said). A
    // movie without a frame is not written: "No frames were recorded, so <file> was not written." and false.
    bool Close();

    int GetFrameCounter() const { return m_frameCounter; }
    // Frames of the movie Close finished (after a failed frame, those written before it); 0 before.
    int GetFramesKept() const { return m_framesKept; }

private:
    // Takes the movie off the list of unfinished movies (UnfinishedMovies.h).
    void ForgetPartialFile();
    bool EncodeJpeg(const std::uint8_t* pixels, std::string& jpeg) const;
    // Writes the picture copies times; the first failure is shown and stops the recording.
    bool WriteCopies(const std::uint8_t* pixels, int copies);

    std::string m_fileName = "Untitled.avi";
    int m_framesPerSecond = 30;
    Platform::CAviWriter::Codec m_codec = Platform::CAviWriter::Codec::Uncompressed;
    int m_width = 0;
    int m_height = 0;
    int m_frameCounter = 0;
    int m_framesKept = 0;
    bool m_failed = false;
    Platform::CMovieFramePacer m_pacer{30};
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::string m_partialEntry;
    Platform::CAviWriter m_writer;
};
