/*
 * Records short movies into the temporary folder and checks the bytes written, the pacing of the
 * frames and the messages shown on failure. The frame size comes from a window and has to be set
 * before Open; pictures then go in with their time in seconds, and the file is read back after
 * Close. Pixels are handed over as bottom-up rows of blue, green and red bytes.
 */
#include "views/CAviRecorder.h"

#include "views/OpenGLTestSupport.h"
#include "platform/Reporter.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/mstream.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, which the size checks in the movie tests
// catch before they index into it.
std::vector<std::uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads a little-endian number, as AVI headers store it, without a bounds check, so callers test
// the size first. The top byte is widened before its shift, because a byte of 128 or more shifted
// by 24 does not fit a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A frame of bottom-up blue-green-red rows: the bottom half red, the top half white.
std::vector<std::uint8_t> HalfRedFrame(int width, int height)
{
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3, 255);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t* pixel = &frame[(static_cast<std::size_t>(y) * width + x) * 3];
            pixel[0] = 0;
            pixel[1] = 0;
        }
    return frame;
}

TEST(CAviRecorderTest, MotionJpegFramesDecodeToThePictureTheWindowShowed)
{
    // The size shows the trimming: 66 x 49 becomes 64 x 48, so the pixels handed in below must
    // have the recorder's size and not the window's.
    CTestFrame frame(66, 49);
    auto* window = new wxWindow(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(66, 49));
    const fs::path path = fs::temp_directory_path() / "tessorel_recorder_test";
    CAviRecorder recorder;
    recorder.SetFileName(path.string());
    recorder.EnsureAviExtension();
    EXPECT_EQ(path.string() + ".avi", recorder.GetFileName());
    recorder.SetFramesPerSecond(12);
    recorder.SetCodec(Platform::CAviWriter::Codec::MotionJpeg);
    recorder.SetFrameSizeFromWindow(*window);
    ASSERT_EQ(64, recorder.GetWidth());
    ASSERT_EQ(48, recorder.GetHeight());
    ASSERT_TRUE(recorder.Open());
    const std::vector<std::uint8_t> pixels = HalfRedFrame(64, 48);
    ASSERT_TRUE(recorder.AddFrameAt(pixels.data(), 0.0));
    ASSERT_TRUE(recorder.AddFrameAt(pixels.data(), 1.0 / 12));
    ASSERT_TRUE(recorder.Close());

    const std::vector<std::uint8_t> bytes = ReadFile(recorder.GetFileName());
    ASSERT_GT(bytes.size(), 232u);
    // The frame count at 48 and the rate at 132 are header fields. The first picture chunk follows
    // at 224 with a four-byte id and a four-byte size, so its data begins at 232.
    EXPECT_EQ(2u, U32(bytes, 48)) << "frames";
    EXPECT_EQ(12u, U32(bytes, 132)) << "rate";
    EXPECT_EQ(0, std::memcmp(&bytes[224], "00dc", 4));
    const std::uint32_t size = U32(bytes, 228);
    ASSERT_LE(232u + size, bytes.size());
    EXPECT_EQ(0xFF, bytes[232]) << "a JPEG image starts with its SOI marker";
    EXPECT_EQ(0xD8, bytes[233]);
    // Decoding needs the JPEG handler; the lookup keeps it from being registered twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    wxMemoryInputStream stream(&bytes[232], size);
    wxImage image(stream, wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(64, image.GetWidth());
    EXPECT_EQ(48, image.GetHeight());
    // Red is high in both halves, so blue tells them apart; the limits leave room for JPEG's
    // losses. wxImage counts rows from the top, so row 40 of 48 lies in the red half.
    EXPECT_GT(image.GetBlue(32, 5), 200) << "the top of the picture is white";
    EXPECT_GT(image.GetRed(32, 40), 200) << "the bottom is red";
    EXPECT_LT(image.GetBlue(32, 40), 60);
    fs::remove(recorder.GetFileName());
}

// The movie lasts as long as the recording: pictures taken slower than the rate are repeated, one taken
// before its frame is due is left out, and the file's frame count and rate give the recording's length.
TEST(CAviRecorderTest, TheMovieIsAsLongAsItsRecording)
{
    CTestFrame frame(16, 16);
    auto* window = new wxWindow(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(16, 16));
    CAviRecorder recorder;
    recorder.SetFileName((fs::temp_directory_path() / "tessorel_recorder_paced.avi").string());
    recorder.SetFramesPerSecond(20);
    recorder.SetFrameSizeFromWindow(*window);
    ASSERT_TRUE(recorder.Open());
    const std::vector<std::uint8_t> pixels(recorder.GetImageSize(), 128);
    // A view drawn four times a second for 3 s, and once too soon.
    for (double t : {0.0, 0.25, 0.26, 0.5, 0.75, 1.0, 1.5, 2.0, 2.5, 3.0})
        ASSERT_TRUE(recorder.AddFrameAt(pixels.data(), t));
    // The picture at 0.26 s falls on frame 0.26 * 20 = 5.2, and frame 5 was already filled at 0.25
    // s, so it is dropped while AddFrameAt still returns true. Nine pictures remain, with eight
    // gaps over 3 s, which gives the rate of 8 / 3.
    EXPECT_EQ(61, recorder.GetFrameCounter()) << "3 s at 20 frames per second, and the first frame";
    EXPECT_TRUE(recorder.GetPacer().RateNotKept());
    EXPECT_NEAR(8.0 / 3.0, recorder.GetPacer().GetPicturesPerSecond(), 0.01) << "9 pictures in 3 s";
    ASSERT_TRUE(recorder.Close());
    const std::vector<std::uint8_t> bytes = ReadFile(recorder.GetFileName());
    ASSERT_GT(bytes.size(), 140u);
    EXPECT_EQ(61u, U32(bytes, 48)) << "frames";
    EXPECT_EQ(20u, U32(bytes, 132)) << "rate";
    fs::remove(recorder.GetFileName());
}

TEST(CAviRecorderTest, FailuresAreShownWithTheirReason)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    CTestFrame frame(3, 40);
    auto* narrow = new wxWindow(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(3, 40));
    CAviRecorder recorder;
    // A window 3 wide leaves no usable frame width, so Open fails on the size even though no file
    // name has been set yet.
    recorder.SetFrameSizeFromWindow(*narrow);
    EXPECT_FALSE(recorder.Open());
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_EQ("AVI Stream creation failed. Check Bitmap info.", reporter.Texts()[0]);

    auto* window = new wxWindow(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(8, 8));
    recorder.SetFrameSizeFromWindow(*window);
    recorder.SetFileName((fs::temp_directory_path() / "missing-folder" / "clip.avi").string());
    EXPECT_FALSE(recorder.Open());
    ASSERT_EQ(2u, reporter.Texts().size());
    // Position 0 means that the message starts with this text; what follows it is left open.
    EXPECT_EQ(0u, reporter.Texts()[1].find("AVI Engine failed to initialize. Check filename "));
}

// A recording stopped before its first frame is no movie: the user is told, and a file of that name is
// left as it was.
TEST(CAviRecorderTest, MovieWithoutFramesSaysSoAndWritesNothing)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    CTestFrame frame(16, 16);
    auto* window = new wxWindow(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(16, 16));
    const fs::path path = fs::temp_directory_path() / "tessorel_recorder_empty.avi";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before Open.
    std::ofstream(path) << "an earlier movie";
    CAviRecorder recorder;
    recorder.SetFileName(path.string());
    recorder.SetFrameSizeFromWindow(*window);
    ASSERT_TRUE(recorder.Open());
    EXPECT_FALSE(recorder.Close());
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_EQ("No frames were recorded, so " + path.string() + " was not written.", reporter.Texts()[0]);
    const std::vector<std::uint8_t> kept = ReadFile(path);
    EXPECT_EQ("an earlier movie", std::string(kept.begin(), kept.end()));
    // An empty recording must not leave a working file beside the old movie either.
    EXPECT_FALSE(fs::exists(path.string() + ".partial"));
    fs::remove(path);
}

} // namespace
