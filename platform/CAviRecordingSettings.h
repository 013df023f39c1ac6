#pragma once

#include "platform/CAviWriter.h"

#include <string>

namespace Platform
{

// What the movie-capture dialog edits: the file name, the frame-rate text and the codec. The dialog moves
// these values in and out of its controls; the checks live here so that they run without a display.
struct CAviRecordingSettings
{
    std::string fileName = "untitled.avi";
    std::string frameRateText = "20";
    CAviWriter::Codec codec = CAviWriter::Codec::Uncompressed;

    // The file name with ".avi" appended unless it ends in ".avi" (exact case, so "clip.AVI" becomes
    // "clip.AVI.avi", and "avian_skull_turn" becomes "avian_skull_turn.avi").
    static std::string EnsureAviExtension(const std::string& name);

    // The decimal value of the text's leading digits (after blanks and an optional sign), 0 when it does not
    // start with a number; values beyond the int range are clamped to it.
    static int ParseFrameRate(const std::string& text);

    // Frame size for a window's client size: each side rounded down to a multiple of 4.
    static void ComputeFrameSize(int clientWidth, int clientHeight, int& width, int& height);

    // The caption the dialog shows for a codec.
    static const char* GetCodecName(CAviWriter::Codec codec);

    // The highest rate a recording takes: the movie timer ticks at most every 10 ms.
    static constexpr int kMaxFramesPerSecond = 100;

    // Checks the values before a recording starts.
    // Out: error - on failure, one sentence.
    // Returns false when the file name is empty or the frame rate is below 1 or above kMaxFramesPerSecond.
    bool Validate(std::string& error) const;
};

} // namespace Platform
