/*
 * Lays out an orientation record in a memory file, in the field order ReadOrientation expects, and
 * passes it to WriteWholeFile, so running out of memory is noticed before the file is touched.
 */
#include "toolbox/SaveOrientationFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CViewOrientation.h"
#include "toolbox/WriteWholeFile.h"

#include <climits>

bool SaveOrientationFile(const std::string& path, const CViewOrientation& orientation,
                         const Toolbox::CMemoryFile* extra, std::string& error)
{
    if (path.empty())
    {
        error = "No file name was given for the orientation.";
        return false;
    }
    long extraLength = extra ? extra->Tell() : 0;
    // Keeps the fixed part plus the extra bytes within an int, and so makes the narrowing to n
    // below lossless.
    if (extraLength > INT_MAX - static_cast<long>(CViewOrientation::kRecordSize))
    {
        error = path + ": " + std::to_string(extraLength) +
                " bytes of extra view state are more than a file holds.";
        return false;
    }
    int n = static_cast<int>(extraLength);
    // The record is built in memory and written in one piece.
    Toolbox::CMemoryFile record;
    // Stops at the first failing step. The test for n == 0 also keeps a null extra from being
    // used, since n is 0 without one.
    bool built = record.Grow(static_cast<unsigned>(CViewOrientation::kRecordSize + extraLength)) &&
                 record.WriteByteOrderMark() && record.WriteVersion(CViewOrientation::kVersion) &&
                 record.WriteInt(&orientation.width) && record.WriteInt(&orientation.height) &&
                 record.WriteFloatArray(orientation.modelView.data(), 16) &&
                 record.WriteFloatArray(orientation.projection.data(), 16) && record.WriteInt(&n) &&
                 (n == 0 || record.WriteUCharArray(extra->GetBuffer(), static_cast<unsigned>(n)));
    if (!built)
    {
        error = path + ": there is not enough memory to build the orientation record.";
        return false;
    }
    // The length is the write position, not the buffer's size, which may be larger.
    return WriteWholeFile(path, std::span<const std::uint8_t>(record.GetBuffer(), record.Tell()), error);
}
