/*
 * Loads per-step vertex positions for two specimens from a binary stream. ReadFile opens the file
 * and sets the byte order, Read takes list A and then list B frame by frame, and Fits decides
 * whether the outcome is kept. Counts from the stream are checked against the bytes left before
 * memory is reserved for them.
 */
#include "editor/CMorphSequence.h"

#include "toolbox/CFile.h"

#include <cstdint>

namespace
{
// Smallest frame on disk (value and point count) and size of one point.
constexpr long kFrameHeaderBytes = 8;
constexpr long kPointBytes = 12;

// True when count items of itemBytes each can still be in the stream. A stream that cannot tell its
// remaining size is trusted; the reads then fail at the end instead.
bool CanHold(Toolbox::CGenericFile& file, unsigned count, long itemBytes)
{
    const long left = file.GetRemaining();
    // With 100 bytes left, 8 points (96 bytes) pass and 9 (108 bytes) do not. The product is
    // formed in long long because a large count times the item size can exceed 32 bits.
    return left < 0 || static_cast<long long>(count) * itemBytes <= left;
}
} // namespace

bool CMorphSequence::ReadFrame(Toolbox::CGenericFile& file, CFrame& frame)
{
    unsigned n = 0;
    if (!file.ReadFloat(&frame.value) || !file.ReadUInt(&n) || !CanHold(file, n, kPointBytes) ||
        n > static_cast<unsigned>(INT32_MAX))
        return false;
    std::vector<float> xyz(static_cast<std::size_t>(n) * 3);
    if (n > 0 && !file.ReadFloatArray(xyz.data(), n * 3))
        return false;
    // The points are replaced only after all coordinates were read, but frame.value is already
    // overwritten when a later read fails.
    frame.points.Clear();
    frame.points.Reserve(int(n));
    for (std::size_t i = 0; i < n; ++i)
        frame.points.AddPoint(Toolbox::CPoint<float>(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]), false, 0);
    return true;
}

bool CMorphSequence::ReadList(Toolbox::CGenericFile& file, std::vector<CFrame>& frames)
{
    unsigned count = 0;
    if (!file.ReadUInt(&count) || !CanHold(file, count, kFrameHeaderBytes))
        return false;
    frames.resize(count);
    for (CFrame& frame : frames)
        if (!ReadFrame(file, frame))
            return false;
    return true;
}

bool CMorphSequence::Read(Toolbox::CGenericFile& file)
{
    if (ReadList(file, m_framesA) && ReadList(file, m_framesB))
        return true;
    Clear();
    return false;
}

bool CMorphSequence::ReadFile(const std::string& path, int vertexCountA, int vertexCountB)
{
    Toolbox::CFile file;
    // Returning before Read is what lets a sequence loaded earlier survive a file that does not
    // open.
    if (!file.Open(path, Toolbox::CGenericFile::kAccessRead))
        return false;
    // Must precede Read, which takes the stream's byte order as it finds it.
    file.SetLittleEndian(true);
    if (Read(file) && Fits(vertexCountA, vertexCountB))
        return true;
    Clear();
    return false;
}

bool CMorphSequence::Fits(int vertexCountA, int vertexCountB) const
{
    if (m_framesA.size() != kStepCount || m_framesB.size() != kStepCount)
        return false;
    for (const CFrame& frame : m_framesA)
        if (frame.points.GetCount() != vertexCountA)
            return false;
    for (const CFrame& frame : m_framesB)
        if (frame.points.GetCount() != vertexCountB)
            return false;
    return true;
}

void CMorphSequence::Clear()
{
    m_framesA.clear();
    m_framesB.clear();
}
