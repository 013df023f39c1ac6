#pragma once

#include "platform/FileWriteLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Platform
{

// Writes a movie as a RIFF AVI file with one video stream of key frames: uncompressed 24-bit bottom-up
// DIB frames ("00db") or Motion-JPEG frames ("00dc") that the caller has encoded. The file is written under
// a temporary name beside the target and renamed onto it by Close. While a movie is open, a SIGTERM (a
// logout, a shutdown) finishes it as a movie of the frames added so far: the handler completes the
// headers, cuts off a frame half written and renames the file onto the target (a file without an index,
// which players read by its chunks). Any other interruption leaves the target untouched. Layout: RIFF 'AVI '
// { LIST 'hdrl' { avih, LIST 'strl' { strh, strf } }, LIST 'movi' { frames }, idx1 }.
class CAviWriter
{
public:
    enum class Codec
    {
        Uncompressed, // BI_RGB, 24 bits per pixel, rows bottom-up, blue-green-red
        MotionJpeg    // 'MJPG': each frame a complete JPEG image
    };

    struct CFormat
    {
        int width = 0;            // pixels, > 0
        int height = 0;           // pixels, > 0
        int framesPerSecond = 30; // >= 1
        Codec codec = Codec::Uncompressed;
    };

    // Largest file the writer produces: sizes in a RIFF file are 32-bit and many readers take them as signed.
    static constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;

    CAviWriter() = default;
    // Abandons an unfinished file (as Abort).
    ~CAviWriter();
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    // Bytes of one uncompressed frame: rows of width * 3 bytes padded to a multiple of 4, times height.
    // Returns 0 for a width or height below 1, or when the frame would not fit in 32 bits.
    static std::uint32_t GetUncompressedFrameSize(int width, int height);

    // Starts a movie: creates the temporary file and writes the headers. The temporary file stays locked
    // (OpenLockedForWriting) until the movie is finished or dropped, so that one target takes one
    // recording at a time, of this program or another on the machine.
    // In:  path - the target file; format - frame size, rate and codec.
    // Out: error - on failure, one sentence naming the file or the bad value (DescribeTargetInUse when
    //      another recording writes to path).
    // Returns false when a movie is already open, the size or rate is out of range (width or height below
    // 1, frame rate below 1, an uncompressed frame above 32 bits), another recording writes to path or
    // the temporary file cannot be written.
    bool Open(const std::string& path, const CFormat& format, std::string& error);

    // Appends one key frame.
    // In:  data, size - an uncompressed frame of exactly GetUncompressedFrameSize bytes, or one JPEG image
    //      (at least 1 byte) for Motion-JPEG.
    // Out: error - on failure, one sentence.
    // Returns false, adding nothing, when no movie is open, the size is wrong, the file would grow past
    // kMaxFileSize, or the write fails (the movie stays open and keeps its frames; later frames may still
    // be added unless the stream could not go back to the frames' end). A failed write's error gives the
    // system's reason, "(No space left on device)" on a full disk.
    bool AddFrame(const void* data, std::size_t size, std::string& error);

    // Finishes the movie: writes the index, completes the headers and renames the temporary file onto the
    // target (replacing it). Where the disk has no room left for the index, the frames written are kept
    // and the last ones give way to it (GetFrameCount then answers how many the movie holds).
    // Out: error - on failure, one sentence with the system's reason. Returns false when no movie is open,
    // not one frame could be kept or the rename fails; the temporary file is then removed and the target
    // left as it was.
    bool Close(std::string& error);

    // Drops an unfinished movie: closes and removes the temporary file. Nothing when none is open.
    void Abort();

    // Who records into path now (the lock of its temporary file); nothing held when no one does.
    static CLockHolder FindRecordingOf(const std::string& path);
    // "The movie <path> is being recorded now by <holder>: a second recording cannot be written into it."
    static std::string DescribeTargetInUse(const std::string& path, const CLockHolder& holder);

    bool IsOpen() const { return m_file != nullptr; }
    int GetFrameCount() const { return static_cast<int>(m_index.size()); }
    const std::string& GetTemporaryPath() const { return m_temporaryPath; }

private:
    struct CIndexEntry
    {
        std::uint32_t offset; // of the chunk header, from the 'movi' list type
        std::uint32_t size;   // of the chunk data
    };

    bool WriteHeaders();
    // Out: end - the file size after the index.
    bool WriteIndexAndPatchSizes(long& end);
    bool WriteBytes(const void* data, std::size_t size);
    bool WriteUInt32(std::uint32_t value);
    bool WriteFourCC(const char* code);
    bool PatchUInt32(long offset, std::uint32_t value);

    // What the file holds for certain (written and flushed): the state a SIGTERM finishes the movie in.
    struct CCommitted
    {
        std::uint64_t end = 0; // file size
        std::uint32_t frames = 0;
        std::uint32_t largestFrame = 0;
        std::uint32_t moviSize = 0;
    };
    // Publishes the state after a flush; two slots, so the handler always reads a whole one.
    void Commit();
    static void FinishOnTerminate(void* self);
    // Finishes the file through fd as a movie of as many of the frames written as the disk leaves room
    // for, with their index; answers false when not one fits.
    bool FinishKeepingFrames(int fd);

    std::FILE* m_file = nullptr;
    int m_descriptor = -1;
    int m_lockDescriptor = -1; // holds the temporary file's lock; m_file writes through a copy of it
    int m_terminateEntry = -1;
    CCommitted m_committed[2];
    std::atomic<int> m_committedSlot{0};
    std::string m_path;
    std::string m_writtenPath; // m_path, or the file its link leads to
    std::string m_temporaryPath;
    CFormat m_format;
    std::uint64_t m_moviDataSize = 0; // bytes of the 'movi' list after its type
    std::uint32_t m_largestFrame = 0;
    bool m_streamLost = false; // a failed frame left the stream where it cannot go back to the frames' end
    std::vector<CIndexEntry> m_index;
};

} // namespace Platform
