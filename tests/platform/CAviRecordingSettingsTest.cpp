/*
 * Runs the static helpers over inputs with known results: a file name gains its extension, rate
 * text becomes a number, a size becomes a frame size. Validate is tried on one object whose fields
 * are spoiled in turn, and gives its reason through the string passed in.
 */
#include "platform/CAviRecordingSettings.h"

#include <gtest/gtest.h>

namespace
{

using Platform::CAviRecordingSettings;

TEST(CAviRecordingSettingsTest, AviExtensionIsAppendedUnlessTheNameEndsInIt)
{
    struct CCase
    {
        const char* in;
        const char* out;
    };
    // The match is on the exact lower-case ending, so "clip.AVI" gets a second extension and the
    // "avi" inside "aviary" counts for nothing.
    const CCase cases[] = {{"clip", "clip.avi"},
                           {"clip.avi", "clip.avi"},
                           {"aviary/clip", "aviary/clip.avi"},
                           {"avian_skull_turn", "avian_skull_turn.avi"},
                           {"clip.avi.bak", "clip.avi.bak.avi"},
                           {"clip.AVI", "clip.AVI.avi"},
                           {"", ".avi"}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, CAviRecordingSettings::EnsureAviExtension(c.in));
    }
}

TEST(CAviRecordingSettingsTest, FrameRateTextIsReadAsItsLeadingNumber)
{
    struct CCase
    {
        const char* text;
        int value;
    };
    // Text without a leading number reads as 0, which Validate refuses; a number too large for int
    // stops at 2147483647.
    const CCase cases[] = {{"20", 20},
                           {" 15", 15},
                           {"12fps", 12},
                           {"abc", 0},
                           {"", 0},
                           {"-3", -3},
                           {"99999999999999999999", 2147483647}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value, CAviRecordingSettings::ParseFrameRate(c.text));
    }
}

TEST(CAviRecordingSettingsTest, ValidateRefusesRatesBelowOneAndEmptyNames)
{
    CAviRecordingSettings settings;
    std::string error;
    EXPECT_TRUE(settings.Validate(error)) << error;
    for (const char* rate : {"0", "abc", "-1", ""})
    {
        SCOPED_TRACE(rate);
        settings.frameRateText = rate;
        error.clear();
        EXPECT_FALSE(settings.Validate(error));
        EXPECT_NE(std::string::npos, error.find("frame rate"));
    }
    settings.frameRateText = "1";
    EXPECT_TRUE(settings.Validate(error));
    // The rate is valid again here, so this refusal can come from the empty name alone.
    settings.fileName.clear();
    EXPECT_FALSE(settings.Validate(error));
}

TEST(CAviRecordingSettingsTest, FrameSizeIsRoundedDownToMultiplesOfFour)
{
    int width = -1;
    int height = -1;
    CAviRecordingSettings::ComputeFrameSize(301, 203, width, height);
    EXPECT_EQ(300, width);
    EXPECT_EQ(200, height);
    EXPECT_EQ(180000u, Platform::CAviWriter::GetUncompressedFrameSize(width, height));
    // 3 rounds down to 0, and a negative size gives 0 too, not -4.
    CAviRecordingSettings::ComputeFrameSize(3, -2, width, height);
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
}

} // namespace
