/*
 * Checks and converts the values a movie recording starts from. The helpers are static and keep no
 * state; Validate parses the rate text on each call and stores no number.
 */
#include "platform/CAviRecordingSettings.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace Platform
{

std::string CAviRecordingSettings::EnsureAviExtension(const std::string& name)
{
    const std::string ending = ".avi";
    // The length test guards the unsigned subtraction, which would wrap for names shorter than the
    // ending.
    const bool ends =
        name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
    return ends ? name : name + ending;
}

int CAviRecordingSettings::ParseFrameRate(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Where long is wider than int, 99999999999 fits the long, and a plain cast would change its
    // value.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void CAviRecordingSettings::ComputeFrameSize(int clientWidth, int clientHeight, int& width, int& height)
{
    // Integer division drops the remainder: 643 becomes 640, and sides below 4 become 0.
    width = clientWidth > 0 ? clientWidth / 4 * 4 : 0;
    height = clientHeight > 0 ? clientHeight / 4 * 4 : 0;
}

const char* CAviRecordingSettings::GetCodecName(CAviWriter::Codec codec)
{
    return codec == CAviWriter::Codec::MotionJpeg ? "Motion JPEG" : "Uncompressed (24-bit RGB)";
}

bool CAviRecordingSettings::Validate(std::string& error) const
{
    if (fileName.empty())
    {
        error = "Please enter a file name for the movie.";
        return false;
    }
    // Trailing text is ignored, so "25 fps" passes as 25, while "fast" gives 0 and is refused.
    const int rate = ParseFrameRate(frameRateText);
    if (rate < 1 || rate > kMaxFramesPerSecond)
    {
        error = "The frame rate must be from 1 to " + std::to_string(kMaxFramesPerSecond) +
                " frames per second: the view is drawn for the movie at most " +
                std::to_string(kMaxFramesPerSecond) + " times a second.";
        return false;
    }
    return true;
}

} // namespace Platform
