/*
 * Checks that a view orientation (window size and two matrices) survives saving and loading, with
 * or without a block of extra state behind it. Each test works in its own scratch folder, writes
 * files through SaveOrientationFile or byte by byte, and reads them back through
 * LoadOrientationFile. Failures are judged by three things: the false result, outputs that keep
 * their former values, and an error text that begins with the path and names the cause. The last
 * test also changes process-wide limits and has to put them back.
 */
#include "toolbox/LoadOrientationFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CViewOrientation.h"
#include "toolbox/ImageTestFiles.h"
#include "toolbox/SaveOrientationFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace
{

// The entries differ within each matrix and between the two, so a shifted or exchanged element
// shows. The values are multiples of 1/8 and small, hence exact in single precision: modelView
// runs from -1 to 2.75, projection from 0.125 down to -52.375.
CViewOrientation SampleOrientation()
{
    CViewOrientation orientation;
    orientation.width = 533;
    orientation.height = 552;
    for (int i = 0; i < 16; ++i)
    {
        orientation.modelView[i] = 0.25f * i - 1.0f;
        orientation.projection[i] = -3.5f * i + 0.125f;
    }
    return orientation;
}

// Compares exactly, without a tolerance, because saving and loading must not alter a single bit of
// these values.
void ExpectSameOrientation(const CViewOrientation& expected, const CViewOrientation& actual)
{
    EXPECT_EQ(expected.width, actual.width);
    EXPECT_EQ(expected.height, actual.height);
    EXPECT_EQ(expected.modelView, actual.modelView);
    EXPECT_EQ(expected.projection, actual.projection);
}

} // namespace

TEST(LoadOrientationFileTest, RoundTripsWithAndWithoutExtraState)
{
    CScratchFolder folder;
    std::string error;
    const CViewOrientation saved = SampleOrientation();

    ASSERT_TRUE(SaveOrientationFile(folder.File("plain.ori"), saved, nullptr, error)) << error;
    std::vector<std::uint8_t> plain = ReadFileForTest(folder.File("plain.ori"));
    // Mark and version take 8 bytes, width and height 8, and the two matrices 2 * 16 * 4 = 128;
    // the remaining 4 hold the number of extra bytes.
    ASSERT_EQ(148u, plain.size());
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 4, 0, 1, 0, 0}),
              std::vector<std::uint8_t>(plain.begin(), plain.begin() + 8))
        << "mark and version 256, little-endian";
    CViewOrientation loaded;
    ASSERT_TRUE(LoadOrientationFile(folder.File("plain.ori"), loaded, nullptr, error)) << error;
    ExpectSameOrientation(saved, loaded);

    // The extra state is the first Tell() bytes of the memory file.
    Toolbox::CMemoryFile extraOut;
    const unsigned char state[5] = {9, 8, 7, 6, 5};
    ASSERT_TRUE(extraOut.WriteUCharArray(state, 5));
    ASSERT_TRUE(SaveOrientationFile(folder.File("extra.ori"), saved, &extraOut, error)) << error;
    // The 148 bytes of the fixed part plus the 5 bytes of state.
    EXPECT_EQ(153u, ReadFileForTest(folder.File("extra.ori")).size());
    Toolbox::CMemoryFile extraIn;
    CViewOrientation loadedWithExtra;
    ASSERT_TRUE(LoadOrientationFile(folder.File("extra.ori"), loadedWithExtra, &extraIn, error)) << error;
    ExpectSameOrientation(saved, loadedWithExtra);
    // Only a lower bound, since the contents are compared over the first 5 bytes alone.
    ASSERT_GE(extraIn.GetSize(), 5u);
    EXPECT_EQ(0, std::memcmp(state, extraIn.GetBuffer(), 5));

    // n > 0 and no memory file: the extra bytes are skipped.
    CViewOrientation loadedWithoutExtra;
    ASSERT_TRUE(LoadOrientationFile(folder.File("extra.ori"), loadedWithoutExtra, nullptr, error)) << error;
    ExpectSameOrientation(saved, loadedWithoutExtra);
    // These are plain.ori and extra.ori; a leftover from saving would raise the count.
    EXPECT_EQ(2u, folder.List().size()) << "no temporary file is left behind";
}

TEST(LoadOrientationFileTest, TruncatedOrMissingFilesFailAndLeaveTheOutputs)
{
    CScratchFolder folder;
    std::string error;
    Toolbox::CMemoryFile extraOut;
    const unsigned char state[4] = {1, 2, 3, 4};
    ASSERT_TRUE(extraOut.WriteUCharArray(state, 4));
    ASSERT_TRUE(SaveOrientationFile(folder.File("whole.ori"), SampleOrientation(), &extraOut, error))
        << error;
    std::vector<std::uint8_t> whole = ReadFileForTest(folder.File("whole.ori"));

    // The whole file has 148 + 4 = 152 bytes. The cuts leave nothing, half of the mark, a part of
    // the fixed block, the fixed block less one byte, and the fixed block with only 2 of the 4
    // extra bytes.
    for (std::size_t length : {0u, 2u, 20u, 147u, 150u})
    {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        std::string path = folder.File("cut.ori");
        WriteFileForTest(path, std::vector<std::uint8_t>(whole.begin(), whole.begin() + length));
        CViewOrientation orientation;
        // A value the file does not contain (it holds 533), so an early write to the output would
        // be seen.
        orientation.width = 77;
        Toolbox::CMemoryFile extra;
        EXPECT_FALSE(LoadOrientationFile(path, orientation, &extra, error));
        EXPECT_EQ(0u, error.find(path + ": the ")) << error;
        EXPECT_EQ(77, orientation.width);
        // The saved entry is 0.25 - 1 = -0.75, so 0 shows that the default is still in place.
        EXPECT_EQ(0.0f, orientation.modelView[1]);
        EXPECT_EQ(0u, extra.GetSize());
    }

    CViewOrientation orientation;
    EXPECT_FALSE(LoadOrientationFile(folder.File("missing.ori"), orientation, nullptr, error));
    EXPECT_EQ(folder.File("missing.ori") + ": cannot be opened for reading (No such file or directory).",
              error)
        << "the words give the cause";
    EXPECT_FALSE(LoadOrientationFile("", orientation, nullptr, error));
    EXPECT_FALSE(SaveOrientationFile("", orientation, nullptr, error));
    // Saving does not create the missing folder.
    EXPECT_FALSE(SaveOrientationFile(folder.File("no-folder/a.ori"), orientation, nullptr, error));
    // The same object went through all the failed calls above and still has its default width.
    EXPECT_EQ(0, orientation.width);
}

// The words of a failed open or save give what is wrong with the file or the system's reason: a missing
// file, an empty one, a mesh given for an orientation, a disk that takes no more (a size limit of the
// process stands in for a full disk).
TEST(LoadOrientationFileTest, FailuresSayWhatIsWrongWithTheFile)
{
    CScratchFolder folder;
    std::string ply = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                      "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
    ply += "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    ply += std::string(200, ' '); // as long as an orientation, so that its length alone does not give it away
    WriteFileForTest(folder.File("skull.ply"), std::vector<std::uint8_t>(ply.begin(), ply.end()));
    WriteFileForTest(folder.File("empty.ori"), {});
    const struct
    {
        const char* file;
        const char* words;
    } cases[] = {
        {"missing.ori", ": cannot be opened for reading (No such file or directory)."},
        {"empty.ori", ": the file is empty (an orientation file holds at least 148 bytes)."},
        {"skull.ply", ": this is not an orientation file (it begins as a PLY mesh file does); an orientation file "
                      "is saved with File > Save orientation."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        CViewOrientation orientation;
        std::string error;
        EXPECT_FALSE(LoadOrientationFile(folder.File(c.file), orientation, nullptr, error));
        // The entire message is compared, so any change of wording in the loader has to be
        // repeated in the table above.
        EXPECT_EQ(folder.File(c.file) + c.words, error);
    }
    // The nearest valid file: a whole orientation written in the other byte order loads.
    std::string error;
    ASSERT_TRUE(SaveOrientationFile(folder.File("whole.ori"), SampleOrientation(), nullptr, error)) << error;
    std::vector<std::uint8_t> swapped = ReadFileForTest(folder.File("whole.ori"));
    // Every field of the fixed part is 4 bytes wide, so reversing each group of four yields the
    // file of a machine with the other byte order; the mark 1 2 3 4 turns into 4 3 2 1. No extra
    // state is saved here, as its single bytes must not be reversed.
    for (std::size_t at = 0; at + 4 <= swapped.size(); at += 4)
        std::reverse(swapped.begin() + static_cast<std::ptrdiff_t>(at), swapped.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    WriteFileForTest(folder.File("big-endian.ori"), swapped);
    CViewOrientation loaded;
    ASSERT_TRUE(LoadOrientationFile(folder.File("big-endian.ori"), loaded, nullptr, error)) << error;
    ExpectSameOrientation(SampleOrientation(), loaded);

    rlimit limit{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. While it is
    // ignored, the write fails with EFBIG instead, so this has to come before the limit is
    // lowered.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    // Less than the 148 bytes needed, so the save cannot complete. Only the soft limit is lowered;
    // a process may raise that again up to the unchanged hard limit without privileges.
    small.rlim_cur = 100;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool saved = SaveOrientationFile(folder.File("full.ori"), SampleOrientation(), nullptr, error);
    // Limit and signal handling are restored before any check runs, because the limit applies to
    // every file the process writes, including test output. The limit goes first, so that SIGXFSZ
    // stays ignored for as long as the limit is low.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_NE(std::string::npos, error.find("File too large")) << "the system's reason: " << error;
}
