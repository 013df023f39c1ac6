/*
 * Records short movies into a folder of the test's own and judges the writer by the bytes that
 * ParseAvi reads back. A recording runs Open, one AddFrame per frame, then Close; until Close the
 * data sits beside the target in a file with ".partial" added to its name, and a dropped recording
 * leaves the target as it was. MakeFrame builds content that can be computed again for comparison.
 * The tests of signals, a full disk and a second program fork a child that records, and a pipe
 * tells the parent how far it got.
 */
#include "platform/CAviWriter.h"

#include "common/ParseAvi.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Gives each test an empty place to record in. The process id and the test's name are both part of
// the folder name, so test programs running side by side do not touch each other's movies.
class CAviWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder =
            fs::temp_directory_path() / ("tessorel_avi_" + std::to_string(::getpid()) + "_" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

// Byte i is seed + 7 * i, cut to eight bits: seed 1 gives 1, 8, 15 and, at i = 37, 260 - 256 = 4.
// Frames of neighbouring seeds differ in every byte, so a swapped or shifted frame shows up when
// compared.
std::vector<std::uint8_t> MakeFrame(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> frame(size);
    for (std::size_t i = 0; i < size; ++i)
        frame[i] = static_cast<std::uint8_t>(seed + i * 7);
    return frame;
}

TEST_F(CAviWriterTest, UncompressedMovieParsesBackWithCountSizeRateAndIndex)
{
    const fs::path path = m_folder / "clip.avi";
    Platform::CAviWriter writer;
    std::string error;
    Platform::CAviWriter::CFormat format{12, 8, 25, Platform::CAviWriter::Codec::Uncompressed};
    ASSERT_TRUE(writer.Open(path.string(), format, error)) << error;
    const std::uint32_t frameSize = Platform::CAviWriter::GetUncompressedFrameSize(12, 8);
    // A row of 12 pixels takes 36 bytes, already a multiple of four, so the frame is 288 bytes
    // with no row padding.
    ASSERT_EQ(12u * 3 * 8, frameSize);
    std::vector<std::vector<std::uint8_t>> written;
    for (int i = 0; i < 3; ++i)
    {
        // The frames are kept here because the parsed movie is compared with them after Close.
        written.push_back(MakeFrame(frameSize, static_cast<std::uint8_t>(i)));
        ASSERT_TRUE(writer.AddFrame(written.back().data(), written.back().size(), error)) << error;
    }
    EXPECT_FALSE(fs::exists(path)) << "the target appears only when the movie is finished";
    ASSERT_TRUE(writer.Close(error)) << error;
    EXPECT_FALSE(fs::exists(writer.GetTemporaryPath()));

    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    const CParsedAvi avi = ParseAvi(bytes);
    // The fields below mean something only for a file that parsed, so a failure here ends the test
    // with the parser's reason.
    ASSERT_TRUE(avi.ok) << avi.why;
    EXPECT_EQ(3u, avi.totalFrames);
    EXPECT_EQ(3u, avi.length);
    EXPECT_EQ(12u, avi.width);
    EXPECT_EQ(8u, avi.height);
    // One second divided by the rate: 1000000 / 25 = 40000 microseconds.
    EXPECT_EQ(40000u, avi.microSecPerFrame);
    EXPECT_EQ("vids", avi.streamType);
    EXPECT_EQ(1u, avi.scale);
    EXPECT_EQ(25u, avi.rate);
    EXPECT_EQ(0u, avi.compression);
    EXPECT_EQ(24, avi.bitCount);
    ASSERT_EQ(3u, avi.frames.size());
    ASSERT_EQ(3u, avi.indexOffsets.size());
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ("00db", avi.frameIds[i]);
        EXPECT_EQ(written[i], avi.frames[i]);
        EXPECT_EQ(frameSize, avi.indexSizes[i]);
        EXPECT_EQ(0x10u, avi.indexFlags[i]) << "every frame is a key frame";
        // The index points at the chunk header, counted from the 'movi' list type.
        const std::size_t chunk = avi.moviTypeAt + avi.indexOffsets[i];
        EXPECT_EQ("00db", FourCC(bytes, chunk));
        // A chunk header is a four-byte id followed by a four-byte size, so the size stands at
        // chunk + 4.
        EXPECT_EQ(frameSize, U32(bytes, chunk + 4));
    }
}

TEST_F(CAviWriterTest, MotionJpegFramesOfOddSizeArePaddedAndIndexed)
{
    const fs::path path = m_folder / "jpeg.avi";
    Platform::CAviWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path.string(), {16, 16, 10, Platform::CAviWriter::Codec::MotionJpeg}, error))
        << error;
    // 101 bytes is the odd case: RIFF chunks start at even positions, so a pad byte has to follow
    // this frame, while the even 64 bytes of the second need none.
    const std::vector<std::uint8_t> first = MakeFrame(101, 1);
    const std::vector<std::uint8_t> second = MakeFrame(64, 2);
    ASSERT_TRUE(writer.AddFrame(first.data(), first.size(), error)) << error;
    ASSERT_TRUE(writer.AddFrame(second.data(), second.size(), error)) << error;
    ASSERT_TRUE(writer.Close(error)) << error;

    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    const CParsedAvi avi = ParseAvi(bytes);
    ASSERT_TRUE(avi.ok) << avi.why;
    EXPECT_EQ("MJPG", avi.handler);
    // The id is read as a little-endian number, so 'M' (0x4D) is the lowest byte and 'G' (0x47)
    // the highest.
    EXPECT_EQ(0x47504A4Du, avi.compression); // 'MJPG'
    EXPECT_EQ(10u, avi.rate);
    ASSERT_EQ(2u, avi.frames.size());
    EXPECT_EQ("00dc", avi.frameIds[0]);
    // The pad byte is no part of the frame: 101 bytes come back, not 102.
    EXPECT_EQ(first, avi.frames[0]);
    EXPECT_EQ(second, avi.frames[1]);
    // Offsets count from the 'movi' word itself, which takes four bytes, so the first chunk stands
    // at 4.
    EXPECT_EQ(4u, avi.indexOffsets[0]);
    // The second chunk follows the first one's 8 header bytes and 102 bytes of padded data: 4 + 8
    // + 102 = 114.
    EXPECT_EQ(4u + 8 + 102, avi.indexOffsets[1]) << "the odd first frame is padded to an even length";
}

TEST_F(CAviWriterTest, RefusesBadFormatsAndWrongFrameSizes)
{
    struct CCase
    {
        const char* name;
        Platform::CAviWriter::CFormat format;
    };
    // Each format has a single bad value beside good ones, so a refusal can be traced to that
    // value. The codec is left out and takes its default.
    const CCase cases[] = {{"ZeroWidth", {0, 8, 25}},
                           {"NegativeHeight", {8, -4, 25}},
                           {"ZeroRate", {8, 8, 0}},
                           {"NegativeRate", {8, 8, -5}}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Platform::CAviWriter writer;
        std::string error;
        EXPECT_FALSE(writer.Open((m_folder / "bad.avi").string(), c.format, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(writer.IsOpen());
        // A refused Open must not leave a temporary file behind either.
        EXPECT_FALSE(fs::exists(m_folder / "bad.avi.partial"));
    }

    Platform::CAviWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open((m_folder / "size.avi").string(), {8, 8, 25}, error)) << error;
    // One byte less than the 192 that an 8 x 8 frame needs: the size has to match exactly.
    const std::vector<std::uint8_t> shortFrame(8 * 8 * 3 - 1);
    EXPECT_FALSE(writer.AddFrame(shortFrame.data(), shortFrame.size(), error));
    EXPECT_NE(std::string::npos, error.find("expected"));
    // A refused frame is not counted, so the count stays in step with what the movie holds.
    EXPECT_EQ(0, writer.GetFrameCount());
}

TEST_F(CAviWriterTest, AbortLeavesAnExistingTargetUntouched)
{
    const fs::path path = m_folder / "keep.avi";
    // The unnamed stream is destroyed at the end of this statement, so "old" is on disk before the
    // writer opens.
    std::ofstream(path) << "old";
    {
        // The inner block ends the writer's life before the checks, since it is the destructor
        // that is tested here.
        Platform::CAviWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), {8, 8, 25}, error)) << error;
        const std::vector<std::uint8_t> frame(8 * 8 * 3);
        ASSERT_TRUE(writer.AddFrame(frame.data(), frame.size(), error));
        // Destroyed without Close: the recording is dropped.
    }
    // Three bytes are the length of "old": the target was neither replaced nor emptied.
    EXPECT_EQ(3u, fs::file_size(path));
    EXPECT_FALSE(fs::exists(m_folder / "keep.avi.partial"));
}

TEST_F(CAviWriterTest, UnwritableFolderIsReportedByName)
{
    Platform::CAviWriter writer;
    std::string error;
    // SetUp creates only the test's own folder, so "missing" does not exist and Open cannot create
    // a file in it.
    const std::string path = (m_folder / "missing" / "clip.avi").string();
    EXPECT_FALSE(writer.Open(path, {8, 8, 25}, error));
    EXPECT_NE(std::string::npos, error.find("missing"));
}

TEST_F(CAviWriterTest, ExternalProbeReadsTheMovieWhenAvailable)
{
    // The shell's "command -v" returns a non-zero status when the program is not found, and the
    // test is then skipped rather than failed.
    if (std::system("command -v ffprobe > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    const fs::path path = m_folder / "probe.avi";
    Platform::CAviWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path.string(), {16, 8, 5}, error)) << error;
    const std::vector<std::uint8_t> frame(16 * 8 * 3, 128);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(writer.AddFrame(frame.data(), frame.size(), error)) << error;
    ASSERT_TRUE(writer.Close(error)) << error;
    const fs::path out = m_folder / "probe.txt";
    // With -count_frames the probe reads through the stream and counts, so nb_read_frames does not
    // rest on the count in the header. The paths stand in single quotes to keep the shell from
    // splitting them at spaces.
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=width,height,nb_read_frames,r_frame_rate -of default=nw=1 '" +
                                path.string() + "' > '" + out.string() + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    std::ifstream in(out);
    // The extra parentheses around the first iterator keep this line from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("width=16"));
    EXPECT_NE(std::string::npos, text.find("height=8"));
    EXPECT_NE(std::string::npos, text.find("r_frame_rate=5/1"));
    EXPECT_NE(std::string::npos, text.find("nb_read_frames=4"));
}


// A program ended by SIGTERM while it records (a logout, a shutdown) leaves a whole movie of the frames it
// took, with its index, and no temporary file. The recording runs in a child process that the test ends.
TEST_F(CAviWriterTest, RecordingEndedBySigtermIsFinishedAsAMovieOfItsFrames)
{
    struct Case
    {
        const char* name;
        Platform::CAviWriter::Codec codec;
        int frames;
    };
    const Case cases[] = {{"Uncompressed", Platform::CAviWriter::Codec::Uncompressed, 60},
                          {"MotionJpeg", Platform::CAviWriter::Codec::MotionJpeg, 7},
                          {"NoFrame", Platform::CAviWriter::Codec::Uncompressed, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = m_folder / (std::string(c.name) + ".avi");
        // The child writes one byte into this pipe once its last frame is added, so the signal
        // never arrives before the frames the test counts on.
        int ready[2];
        ASSERT_EQ(0, ::pipe(ready));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(ready[0]);
            // The child leaves only through _exit or a signal. A return from here would run the
            // rest of the test and TearDown a second time, and delete the folder the parent still
            // needs.
            Platform::CAviWriter writer;
            std::string error;
            if (!writer.Open(path.string(), {16, 8, 20, c.codec}, error))
                ::_exit(2);
            for (int i = 0; i < c.frames; ++i)
            {
                // Motion-JPEG frames of odd and even sizes; the content only has to come back unchanged.
                const std::vector<std::uint8_t> frame =
                    MakeFrame(c.codec == Platform::CAviWriter::Codec::Uncompressed ? 16 * 8 * 3 : 100u + i,
                              static_cast<std::uint8_t>(i));
                if (!writer.AddFrame(frame.data(), frame.size(), error))
                    ::_exit(3);
            }
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1)
                ::_exit(4);
            // The writer stays open and in scope while the child waits, so neither Close nor the
            // destructor finishes the movie: that has to happen when SIGTERM arrives. The loop is
            // there because pause returns after a handled signal.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char go = 0;
        // The parent has closed its own write end, so if the child exits early this read returns 0
        // instead of waiting forever.
        ASSERT_EQ(1, ::read(ready[0], &go, 1)) << "the child did not record";
        ::close(ready[0]);
        ASSERT_EQ(0, ::kill(child, SIGTERM));
        int status = 0;
        // Once the child has been waited for, nothing writes to the movie any more and the files
        // can be checked.
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        // WIFSIGNALED is true only when the signal itself ended the process; a handler that
        // finished the movie and then called exit would fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the program still ends as SIGTERM ends it";
        EXPECT_FALSE(fs::exists(path.string() + ".partial"));
        if (c.frames == 0)
        {
            EXPECT_FALSE(fs::exists(path)) << "a movie without a frame is not written";
            continue;
        }
        const std::vector<std::uint8_t> bytes = ReadBytes(path);
        const CParsedAvi avi = ParseAvi(bytes);
        ASSERT_TRUE(avi.ok) << avi.why;
        EXPECT_EQ(static_cast<std::uint32_t>(c.frames), avi.totalFrames);
        EXPECT_EQ(static_cast<std::uint32_t>(c.frames), avi.length);
        ASSERT_EQ(static_cast<std::size_t>(c.frames), avi.frames.size());
        ASSERT_EQ(static_cast<std::size_t>(c.frames), avi.indexOffsets.size());
        for (int i = 0; i < c.frames; ++i)
        {
            const std::size_t chunk = avi.moviTypeAt + avi.indexOffsets[static_cast<std::size_t>(i)];
            // The id is compared with the parsed one because it depends on the codec: "00db" for
            // uncompressed frames, "00dc" for Motion-JPEG.
            EXPECT_EQ(avi.frameIds[static_cast<std::size_t>(i)], FourCC(bytes, chunk));
            EXPECT_EQ(avi.frames[static_cast<std::size_t>(i)].size(), avi.indexSizes[static_cast<std::size_t>(i)]);
        }
        // Frame i was made with seed i, so the last of 60 frames has seed 59; finding it shows
        // that the end of the recording was not lost.
        EXPECT_EQ(MakeFrame(avi.frames.back().size(), static_cast<std::uint8_t>(c.frames - 1)), avi.frames.back());
    }
}

// A disk that fills up while a movie is recorded (here the file-size limit of the process that records):
// the failed frame's error gives the system's reason, and Close finishes a movie of the frames written
// before, with their index; where a half-written frame does not leave room for the index, the last frames
// give way to it. The recording runs in a child process, whose limit the test's own files do not share.
TEST_F(CAviWriterTest, DiskThatFillsUpKeepsTheFramesWrittenBefore)
{
    struct Case
    {
        const char* name;
        Platform::CAviWriter::Codec codec;
        std::size_t frameSize;
        int limit; // bytes the file may reach
        // The largest n for which headers, chunks and index fit together. For the two-byte frames
        // that is 224 + 10 * n + 8 + 16 * n <= 329: n = 3 gives 310, n = 4 gives 336.
        std::uint32_t kept;
    };
    // Uncompressed 12 x 8 frames are chunks of 296 bytes after the 224 of the headers: the fourth is cut at
    // 1262 bytes, and the index of three (56 bytes) fits behind the third. Two-byte frames are chunks of 10:
    // the eleventh is cut at 329, where the index of ten (168 bytes) does not fit, and three frames remain.
    const Case cases[] = {
        {"HalfWrittenFrameMakesRoom", Platform::CAviWriter::Codec::Uncompressed, 288, 1262, 3},
        {"LastFramesGiveWay", Platform::CAviWriter::Codec::MotionJpeg, 2, 329, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = m_folder / (std::string(c.name) + ".avi");
        int words[2];
        ASSERT_EQ(0, ::pipe(words));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(words[0]);
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write beyond this limit fails with EFBIG instead of ending
            // the process, so the writer meets it as an ordinary write error.
            const rlimit limit{static_cast<rlim_t>(c.limit), static_cast<rlim_t>(c.limit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(2);
            Platform::CAviWriter writer;
            std::string error;
            if (!writer.Open(path.string(), {12, 8, 10, c.codec}, error))
                ::_exit(3);
            // The first refused frame ends the loop and leaves its reason in error; the bound of
            // 1000 only stops a writer that never fails. The temporary from MakeFrame lives until
            // the call has returned, so its data pointer stays valid.
            for (int i = 0;
                 i < 1000 && writer.AddFrame(MakeFrame(c.frameSize, static_cast<std::uint8_t>(i)).data(),
                                             c.frameSize, error);
                 ++i)
            {
            }
            // Close gets a string of its own, so that the reason given for the failed frame is
            // still in error when the report is put together.
            std::string closing;
            const bool closed = writer.Close(closing);
            // The parent gets two lines: the failed frame's error, then "closed" with the frame
            // count as it stands after Close, which no longer includes frames given up for the
            // index.
            const std::string said =
                error + "\n" +
                (closed ? "closed " + std::to_string(writer.GetFrameCount()) : "not closed: " + closing);
            const bool sent =
                ::write(words[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
            ::_exit(sent ? 0 : 4);
        }
        ::close(words[1]);
        std::string said;
        char buffer[256];
        // Reads until end of file, which comes only when all write ends are closed; that is why
        // the parent closes its own first.
        for (ssize_t got; (got = ::read(words[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(got));
        ::close(words[0]);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        // The exit code tells which step failed: 2 the limit, 3 Open, 4 sending the report.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The message names the movie the caller asked for, not the temporary file that was being
        // written.
        EXPECT_EQ("Cannot write to " + path.string() + " (" + std::strerror(EFBIG) + ").\nclosed " +
                      std::to_string(c.kept),
                  said);
        EXPECT_FALSE(fs::exists(path.string() + ".partial"));
        const std::vector<std::uint8_t> bytes = ReadBytes(path);
        const CParsedAvi avi = ParseAvi(bytes);
        ASSERT_TRUE(avi.ok) << avi.why;
        EXPECT_EQ(c.kept, avi.totalFrames);
        EXPECT_EQ(c.kept, avi.length);
        ASSERT_EQ(c.kept, avi.frames.size());
        ASSERT_EQ(c.kept, avi.indexOffsets.size());
        for (std::uint32_t i = 0; i < c.kept; ++i)
        {
            EXPECT_EQ(MakeFrame(c.frameSize, static_cast<std::uint8_t>(i)), avi.frames[i]) << i;
            // Three letters are compared because the two cases use different codecs, whose ids
            // differ in the fourth.
            EXPECT_EQ("00d", FourCC(bytes, avi.moviTypeAt + avi.indexOffsets[i]).substr(0, 3)) << i;
        }
        EXPECT_LE(bytes.size(), static_cast<std::size_t>(c.limit));
    }
}

} // namespace

// One movie file takes one recording at a time: a second writer of the same name, in this program (another
// window) or in another program on the machine, is refused with words naming who records, and the first
// movie keeps exactly its own frames. The lock goes with its holder: a recorder killed with SIGKILL blocks
// nothing, and a finished movie can be recorded again.
TEST_F(CAviWriterTest, OneMovieFileTakesOneRecordingAtATime)
{
    const fs::path path = m_folder / "same.avi";
    const Platform::CAviWriter::CFormat format{8, 4, 20, Platform::CAviWriter::Codec::Uncompressed};
    const std::uint32_t frameSize = Platform::CAviWriter::GetUncompressedFrameSize(8, 4);
    std::string error;
    Platform::CAviWriter first;
    ASSERT_TRUE(first.Open(path.string(), format, error)) << error;
    // The name counts as taken from Open on, before any frame is added.
    EXPECT_TRUE(Platform::CAviWriter::FindRecordingOf(path.string()).held);
    EXPECT_TRUE(Platform::CAviWriter::FindRecordingOf(path.string()).thisProcess);
    // The same file by another spelling of its path is the same target.
    const std::string otherSpelling = (m_folder / "." / "same.avi").string();
    Platform::CAviWriter second;
    EXPECT_FALSE(second.Open(otherSpelling, format, error));
    EXPECT_NE(std::string::npos, error.find("is being recorded now by another window of this program")) << error;
    for (int i = 0; i < 3; ++i)
    {
        const std::vector<std::uint8_t> frame = MakeFrame(frameSize, static_cast<std::uint8_t>(i));
        ASSERT_TRUE(first.AddFrame(frame.data(), frame.size(), error)) << error;
        EXPECT_FALSE(second.AddFrame(frame.data(), frame.size(), error)) << "the refused writer writes nothing";
    }
    ASSERT_TRUE(first.Close(error)) << error;
    const CParsedAvi avi = ParseAvi(ReadBytes(path));
    ASSERT_TRUE(avi.ok) << avi.why;
    ASSERT_EQ(3u, avi.frames.size());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(MakeFrame(frameSize, static_cast<std::uint8_t>(i)), avi.frames[i]);
    // Close gives up the lock; the first writer still exists at this point.
    EXPECT_FALSE(Platform::CAviWriter::FindRecordingOf(path.string()).held);
    // Finished, the name is free for the next take.
    ASSERT_TRUE(second.Open(path.string(), format, error)) << error;
    second.Abort();
    EXPECT_TRUE(fs::exists(path)) << "a dropped take leaves the finished movie";

    // Another program records: refused with its process named; killed, it blocks nothing.
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    // No writer of this process is recording at the fork, so the child finds the name free and
    // holds the lock under its own process id.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(ready[0]);
        Platform::CAviWriter writer;
        std::string childError;
        // The result is sent either way, 1 or 0, so a failed Open reaches the parent as an answer
        // and not as a wait without end.
        const char go = writer.Open(path.string(), format, childError) ? 1 : 0;
        if (::write(ready[1], &go, 1) != 1)
            ::_exit(4);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(1, ::read(ready[0], &go, 1));
    ::close(ready[0]);
    ASSERT_EQ(1, go) << "the other program records";
    const Platform::CLockHolder holder = Platform::CAviWriter::FindRecordingOf(path.string());
    EXPECT_TRUE(holder.held);
    EXPECT_FALSE(holder.thisProcess);
    EXPECT_EQ(child, holder.processId);
    Platform::CAviWriter third;
    EXPECT_FALSE(third.Open(path.string(), format, error));
    EXPECT_NE(std::string::npos, error.find("by another program on this machine (")) << error;
    EXPECT_NE(std::string::npos, error.find("process " + std::to_string(child) + ")")) << error;
    // SIGKILL cannot be caught, so no code of the writer runs in the child: the temporary file
    // stays, and the lock must go with the process.
    ASSERT_EQ(0, ::kill(child, SIGKILL));
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(fs::exists(path.string() + ".partial")) << "kill -9 leaves its temporary file";
    EXPECT_FALSE(Platform::CAviWriter::FindRecordingOf(path.string()).held);
    // The leftover temporary file does not stand in the way of a new recording of the same name.
    ASSERT_TRUE(third.Open(path.string(), format, error)) << "a killed recorder's lock is gone: " << error;
    const std::vector<std::uint8_t> frame = MakeFrame(frameSize, 9);
    ASSERT_TRUE(third.AddFrame(frame.data(), frame.size(), error)) << error;
    ASSERT_TRUE(third.Close(error)) << error;
    const CParsedAvi again = ParseAvi(ReadBytes(path));
    ASSERT_TRUE(again.ok) << again.why;
    // One frame, not the three of the first movie: Close replaced the finished target with the new
    // take.
    EXPECT_EQ(1u, again.frames.size());
}
