#include "platform/CAviRecordingSettings.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace Platform
{

std::string CAviRecordingSettings::EnsureAviExtension(const std::string& name)
{
    return name.find("avi") == std::string::npos ? name + ".avi" : name;
}

int CAviRecordingSettings::ParseFrameRate(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void CAviRecordingSettings::ComputeFrameSize(int clientWidth, int clientHeight, int& width, int& height)
{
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
    if (ParseFrameRate(frameRateText) < 1)
    {
        error = "The frame rate must be at least 1 frame per second.";
        return false;
    }
    return true;
}

} // namespace Platform
