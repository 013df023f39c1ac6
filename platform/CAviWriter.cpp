#include "platform/CAviWriter.h"

#include "platform/FollowFileLinks.h"
#include "platform/RemoveOnTerminate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Platform
{

namespace
{

// Offsets of the fields that Close completes, and where the frames begin.
constexpr long kRiffSizeOffset = 4;
constexpr long kMaxBytesPerSecOffset = 36;
constexpr long kTotalFramesOffset = 48;
constexpr long kMainBufferSizeOffset = 60;
constexpr long kStreamLengthOffset = 140;
constexpr long kStreamBufferSizeOffset = 144;
constexpr long kMoviSizeOffset = 216;
constexpr std::uint64_t kHeaderSize = 224; // up to and including the 'movi' list type
constexpr std::uint32_t kKeyFrameFlag = 0x10;
constexpr std::uint32_t kHasIndexFlag = 0x10;

void PutUInt32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutUInt16(unsigned char* at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void PutFourCC(unsigned char* at, const char* code)
{
    std::memcpy(at, code, 4);
}

const char* ChunkId(CAviWriter::Codec codec)
{
    return codec == CAviWriter::Codec::MotionJpeg ? "00dc" : "00db";
}

// "Cannot write to <path> (<the system's reason>)." for the errno of the failed write.
std::string CannotWrite(const std::string& path, int reason)
{
    return "Cannot write to " + path + (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : "") +
           ".";
}

} // namespace

CAviWriter::~CAviWriter()
{
    Abort();
}

std::uint32_t CAviWriter::GetUncompressedFrameSize(int width, int height)
{
    if (width < 1 || height < 1)
        return 0;
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * 24 + 31) / 32 * 4;
    const std::uint64_t size = rowBytes * static_cast<std::uint64_t>(height);
    return size > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(size);
}

bool CAviWriter::Open(const std::string& path, const CFormat& format, std::string& error)
{
    if (m_file)
    {
        error = "A movie is already being written to " + m_path + ".";
        return false;
    }
    if (format.width < 1 || format.height < 1 || format.width > 0xFFFF || format.height > 0xFFFF)
    {
        error = "The frame size " + std::to_string(format.width) + " x " + std::to_string(format.height) +
                " cannot be recorded.";
        return false;
    }
    if (format.framesPerSecond < 1)
    {
        error = "The frame rate must be at least 1 frame per second.";
        return false;
    }
    if (GetUncompressedFrameSize(format.width, format.height) == 0)
    {
        error = "The frame size is too large.";
        return false;
    }
    m_path = path;
    // Through a link to its file: the finished movie replaces the file, and the link stays.
    m_writtenPath = FollowFileLinks(path);
    m_temporaryPath = m_writtenPath + ".partial";
    m_format = format;
    m_moviDataSize = 4;
    m_largestFrame = 0;
    m_streamLost = false;
    m_index.clear();
    // Read and write: a SIGTERM reads the frame chunks back to write the index. The temporary file is
    // locked while the movie is written, so that no second recording, of this program or another, writes
    // into it; the lock goes with the program, whatever ends it.
    CLockHolder holder;
    int reason = 0;
    m_lockDescriptor = OpenLockedForWriting(m_temporaryPath, holder, reason);
    if (m_lockDescriptor < 0)
    {
        error = holder.held
                    ? DescribeTargetInUse(m_path, holder)
                    : "Cannot create " + m_path +
                          (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : std::string()) +
                          ".";
        return false;
    }
    errno = 0;
    const int descriptor = ::dup(m_lockDescriptor);
    // An earlier take's bytes go; a name that leads to a device (not a file) has nothing to cut.
    struct stat status{};
    const bool emptied = ::fstat(m_lockDescriptor, &status) == 0 &&
                         (!S_ISREG(status.st_mode) || ::ftruncate(m_lockDescriptor, 0) == 0);
    m_file = descriptor < 0 || !emptied ? nullptr : ::fdopen(descriptor, "w+b");
    if (!m_file)
    {
        error = CannotWrite(m_path, errno);
        if (descriptor >= 0)
            ::close(descriptor);
        std::error_code code;
        std::filesystem::remove(m_temporaryPath, code);
        CloseLockedFile(std::exchange(m_lockDescriptor, -1));
        return false;
    }
    if (!WriteHeaders() || std::fflush(m_file) != 0)
    {
        error = CannotWrite(m_path, errno);
        Abort();
        return false;
    }
    m_descriptor = ::fileno(m_file);
    Commit();
    m_terminateEntry = CallOnTerminate(&CAviWriter::FinishOnTerminate, this);
    return true;
}

void CAviWriter::Commit()
{
    const int slot = 1 - m_committedSlot.load();
    m_committed[slot] = {kHeaderSize + m_moviDataSize - 4, static_cast<std::uint32_t>(m_index.size()),
                         m_largestFrame, static_cast<std::uint32_t>(m_moviDataSize)};
    m_committedSlot.store(slot);
}

namespace
{

std::uint32_t GetUInt32(const unsigned char* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
           std::uint32_t(at[3]) << 24;
}

bool PutAt(int fd, long offset, const void* data, std::size_t size)
{
    return ::pwrite(fd, data, size, offset) == static_cast<ssize_t>(size);
}

bool PutUInt32At(int fd, long offset, std::uint32_t value)
{
    unsigned char bytes[4];
    PutUInt32(bytes, value);
    return PutAt(fd, offset, bytes, 4);
}

// Writes the index of frames chunks that follow the headers, read back from the file, at end; answers the
// file size after it, or 0 on failure. Signal-safe: pread and pwrite on a buffer of the stack.
std::uint64_t WriteIndexFromFile(int fd, std::uint64_t end, std::uint32_t frames, const char* chunkId)
{
    if (!PutAt(fd, static_cast<long>(end), "idx1", 4) ||
        !PutUInt32At(fd, static_cast<long>(end) + 4, 16 * frames))
        return 0;
    unsigned char entries[16 * 64];
    std::size_t held = 0;
    std::uint64_t out = end + 8;
    std::uint64_t chunk = kHeaderSize;
    for (std::uint32_t k = 0; k < frames; ++k)
    {
        unsigned char header[8];
        if (::pread(fd, header, 8, static_cast<off_t>(chunk)) != 8)
            return 0;
        const std::uint32_t size = GetUInt32(header + 4);
        unsigned char* entry = entries + held;
        PutFourCC(entry, chunkId);
        PutUInt32(entry + 4, kKeyFrameFlag);
        PutUInt32(entry + 8, static_cast<std::uint32_t>(chunk - (kHeaderSize - 4)));
        PutUInt32(entry + 12, size);
        held += 16;
        chunk += 8 + size + (size & 1);
        if (held == sizeof entries || k + 1 == frames)
        {
            if (!PutAt(fd, static_cast<long>(out), entries, held))
                return 0;
            out += held;
            held = 0;
        }
    }
    return out;
}

// Finishes a movie of the first `frames` frame chunks, which end at framesEnd: writes their index there,
// completes the headers and cuts the file at the index's end. Signal-safe. Answers whether the movie is
// whole.
bool FinishFrames(int fd, std::uint64_t framesEnd, std::uint32_t frames, std::uint32_t largestFrame,
                  const CAviWriter::CFormat& format)
{
    const std::uint64_t end = WriteIndexFromFile(fd, framesEnd, frames, ChunkId(format.codec));
    const std::uint64_t perSecond = std::uint64_t(largestFrame) * format.framesPerSecond;
    return end > 0 && PutUInt32At(fd, kRiffSizeOffset, static_cast<std::uint32_t>(end - 8)) &&
           PutUInt32At(fd, kMaxBytesPerSecOffset,
                       perSecond > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(perSecond)) &&
           PutUInt32At(fd, kTotalFramesOffset, frames) &&
           PutUInt32At(fd, kMainBufferSizeOffset, largestFrame) &&
           PutUInt32At(fd, kStreamLengthOffset, frames) &&
           PutUInt32At(fd, kStreamBufferSizeOffset, largestFrame) &&
           PutUInt32At(fd, kMoviSizeOffset, static_cast<std::uint32_t>(framesEnd - kHeaderSize + 4)) &&
           ::ftruncate(fd, static_cast<off_t>(end)) == 0;
}

} // namespace

void CAviWriter::FinishOnTerminate(void* self)
{
    // Signal handler: only pread, pwrite, ftruncate, rename and unlink on what Open and Commit prepared.
    const auto* writer = static_cast<const CAviWriter*>(self);
    const CCommitted state = writer->m_committed[writer->m_committedSlot.load()];
    if (state.frames == 0)
    {
        ::unlink(writer->m_temporaryPath.c_str());
        return;
    }
    if (FinishFrames(writer->m_descriptor, state.end, state.frames, state.largestFrame, writer->m_format))
        ::rename(writer->m_temporaryPath.c_str(), writer->m_writtenPath.c_str());
}

bool CAviWriter::FinishKeepingFrames(int fd)
{
    std::vector<std::uint32_t> largest(m_index.size());
    for (std::size_t k = 0; k < m_index.size(); ++k)
        largest[k] = std::max(m_index[k].size, k > 0 ? largest[k - 1] : 0u);
    // Cutting the file behind the frames frees what a frame half written took; where the index still does
    // not fit, the last frames give way to it.
    for (std::size_t frames = m_index.size(); frames > 0; --frames)
    {
        const std::uint64_t end = frames < m_index.size() ? kHeaderSize - 4 + m_index[frames].offset
                                                          : kHeaderSize + m_moviDataSize - 4;
        if (::ftruncate(fd, static_cast<off_t>(end)) == 0 &&
            FinishFrames(fd, end, static_cast<std::uint32_t>(frames), largest[frames - 1], m_format))
        {
            m_index.resize(frames);
            m_moviDataSize = end - kHeaderSize + 4;
            m_largestFrame = largest[frames - 1];
            return true;
        }
    }
    return false;
}

bool CAviWriter::WriteHeaders()
{
    std::array<unsigned char, kHeaderSize> h{};
    const std::uint32_t frameSize = GetUncompressedFrameSize(m_format.width, m_format.height);
    const bool jpeg = m_format.codec == Codec::MotionJpeg;
    PutFourCC(&h[0], "RIFF");
    PutFourCC(&h[8], "AVI ");
    PutFourCC(&h[12], "LIST");
    PutUInt32(&h[16], 192);
    PutFourCC(&h[20], "hdrl");
    PutFourCC(&h[24], "avih");
    PutUInt32(&h[28], 56);
    PutUInt32(&h[32], static_cast<std::uint32_t>(1000000 / m_format.framesPerSecond));
    PutUInt32(&h[44], kHasIndexFlag);
    PutUInt32(&h[56], 1); // streams
    PutUInt32(&h[64], static_cast<std::uint32_t>(m_format.width));
    PutUInt32(&h[68], static_cast<std::uint32_t>(m_format.height));
    PutFourCC(&h[88], "LIST");
    PutUInt32(&h[92], 116);
    PutFourCC(&h[96], "strl");
    PutFourCC(&h[100], "strh");
    PutUInt32(&h[104], 56);
    PutFourCC(&h[108], "vids");
    if (jpeg)
        PutFourCC(&h[112], "MJPG");
    PutUInt32(&h[128], 1); // scale: rate / scale frames per second
    PutUInt32(&h[132], static_cast<std::uint32_t>(m_format.framesPerSecond));
    PutUInt32(&h[148], 0xFFFFFFFFu); // default quality
    PutUInt16(&h[160], static_cast<std::uint16_t>(m_format.width));
    PutUInt16(&h[162], static_cast<std::uint16_t>(m_format.height));
    PutFourCC(&h[164], "strf");
    PutUInt32(&h[168], 40);
    PutUInt32(&h[172], 40);
    PutUInt32(&h[176], static_cast<std::uint32_t>(m_format.width));
    PutUInt32(&h[180], static_cast<std::uint32_t>(m_format.height)); // positive: rows bottom-up
    PutUInt16(&h[184], 1);
    PutUInt16(&h[186], 24);
    if (jpeg)
        PutFourCC(&h[188], "MJPG");
    PutUInt32(&h[192], frameSize);
    PutFourCC(&h[212], "LIST");
    PutFourCC(&h[220], "movi");
    return WriteBytes(h.data(), h.size());
}

bool CAviWriter::AddFrame(const void* data, std::size_t size, std::string& error)
{
    if (!m_file)
    {
        error = "No movie is being written.";
        return false;
    }
    if (m_streamLost)
    {
        error = "The movie " + m_path + " takes no more frames after a failed write.";
        return false;
    }
    if (m_format.codec == Codec::Uncompressed &&
        size != GetUncompressedFrameSize(m_format.width, m_format.height))
    {
        error = "The frame has " + std::to_string(size) + " bytes; " +
                std::to_string(GetUncompressedFrameSize(m_format.width, m_format.height)) + " were expected.";
        return false;
    }
    if (size == 0 || data == nullptr)
    {
        error = "The frame is empty.";
        return false;
    }
    const std::uint64_t padded = size + (size & 1);
    const std::uint64_t indexSize = 8 + 16 * (static_cast<std::uint64_t>(m_index.size()) + 1);
    if (kHeaderSize + m_moviDataSize - 4 + 8 + padded + indexSize > kMaxFileSize)
    {
        error = "The movie has reached the largest size an AVI file can hold.";
        return false;
    }
    const long start = std::ftell(m_file);
    const unsigned char pad = 0;
    errno = 0;
    if (!WriteFourCC(ChunkId(m_format.codec)) || !WriteUInt32(static_cast<std::uint32_t>(size)) ||
        !WriteBytes(data, size) || ((size & 1) && !WriteBytes(&pad, 1)) || std::fflush(m_file) != 0)
    {
        error = CannotWrite(m_path, errno);
        // Drop the partial chunk so that the file stays well formed; where the stream cannot go back, Close
        // finishes the frames written through the descriptor.
        if (start < 0 || std::fseek(m_file, start, SEEK_SET) != 0)
            m_streamLost = true;
        return false;
    }
    m_index.push_back({static_cast<std::uint32_t>(m_moviDataSize), static_cast<std::uint32_t>(size)});
    m_moviDataSize += 8 + padded;
    if (size > m_largestFrame)
        m_largestFrame = static_cast<std::uint32_t>(size);
    Commit();
    return true;
}

bool CAviWriter::WriteIndexAndPatchSizes(long& end)
{
    // The frames end where the index begins; a failed partial chunk may lie beyond and is cut off by
    // writing the index over it and truncating at its end.
    if (std::fseek(m_file, static_cast<long>(kHeaderSize + m_moviDataSize - 4), SEEK_SET) != 0)
        return false;
    if (!WriteFourCC("idx1") || !WriteUInt32(static_cast<std::uint32_t>(16 * m_index.size())))
        return false;
    for (const CIndexEntry& entry : m_index)
    {
        if (!WriteFourCC(ChunkId(m_format.codec)) || !WriteUInt32(kKeyFrameFlag) ||
            !WriteUInt32(entry.offset) || !WriteUInt32(entry.size))
            return false;
    }
    end = std::ftell(m_file);
    if (end < 0)
        return false;
    const auto frames = static_cast<std::uint32_t>(m_index.size());
    const std::uint64_t bytesPerSecond =
        static_cast<std::uint64_t>(m_largestFrame) * m_format.framesPerSecond;
    return PatchUInt32(kRiffSizeOffset, static_cast<std::uint32_t>(end - 8)) &&
           PatchUInt32(
               kMaxBytesPerSecOffset,
               static_cast<std::uint32_t>(bytesPerSecond > 0xFFFFFFFFu ? 0xFFFFFFFFu : bytesPerSecond)) &&
           PatchUInt32(kTotalFramesOffset, frames) && PatchUInt32(kMainBufferSizeOffset, m_largestFrame) &&
           PatchUInt32(kStreamLengthOffset, frames) && PatchUInt32(kStreamBufferSizeOffset, m_largestFrame) &&
           PatchUInt32(kMoviSizeOffset, static_cast<std::uint32_t>(m_moviDataSize)) &&
           std::fflush(m_file) == 0;
}

bool CAviWriter::Close(std::string& error)
{
    if (!m_file)
    {
        error = "No movie is being written.";
        return false;
    }
    ForgetCallOnTerminate(std::exchange(m_terminateEntry, -1));
    long end = -1;
    errno = 0;
    bool finished = !m_streamLost && WriteIndexAndPatchSizes(end);
    // The descriptor outlives the stream, so that a disk that filled up can still be finished through it.
    const int reason = errno;
    const int fd = ::dup(m_descriptor);
    finished = std::fclose(m_file) == 0 && finished;
    m_file = nullptr;
    m_descriptor = -1;
    std::error_code code;
    if (finished && end >= 0)
        std::filesystem::resize_file(m_temporaryPath, static_cast<std::uintmax_t>(end), code);
    finished = finished && !code;
    // The frames written are kept: a movie of them, the last ones left out where the index needs their room.
    if (!finished && fd >= 0)
        finished = FinishKeepingFrames(fd);
    if (fd >= 0)
        ::close(fd);
    // Renamed or removed while still locked: no other recording can take the file in between.
    if (finished)
        std::filesystem::rename(m_temporaryPath, m_writtenPath, code);
    if (!finished || code)
    {
        error = "Cannot finish the movie " + m_path +
                (code          ? " (" + code.message() + ")"
                 : reason != 0 ? " (" + std::string(std::strerror(reason)) + ")"
                               : std::string()) +
                ".";
        std::filesystem::remove(m_temporaryPath, code);
        CloseLockedFile(std::exchange(m_lockDescriptor, -1));
        return false;
    }
    CloseLockedFile(std::exchange(m_lockDescriptor, -1));
    return true;
}

void CAviWriter::Abort()
{
    if (!m_file)
        return;
    ForgetCallOnTerminate(std::exchange(m_terminateEntry, -1));
    std::fclose(m_file);
    m_file = nullptr;
    std::error_code code;
    std::filesystem::remove(m_temporaryPath, code);
    CloseLockedFile(std::exchange(m_lockDescriptor, -1));
}

std::string CAviWriter::DescribeTargetInUse(const std::string& path, const CLockHolder& holder)
{
    return "The movie " + path + " is being recorded now by " + DescribeLockHolder(holder) +
           ": a second recording cannot be written into it.";
}

CLockHolder CAviWriter::FindRecordingOf(const std::string& path)
{
    return FindLockHolder(FollowFileLinks(path) + ".partial");
}

bool CAviWriter::WriteBytes(const void* data, std::size_t size)
{
    return std::fwrite(data, 1, size, m_file) == size;
}

bool CAviWriter::WriteUInt32(std::uint32_t value)
{
    unsigned char bytes[4];
    PutUInt32(bytes, value);
    return WriteBytes(bytes, 4);
}

bool CAviWriter::WriteFourCC(const char* code)
{
    return WriteBytes(code, 4);
}

bool CAviWriter::PatchUInt32(long offset, std::uint32_t value)
{
    return std::fseek(m_file, offset, SEEK_SET) == 0 && WriteUInt32(value);
}

} // namespace Platform
