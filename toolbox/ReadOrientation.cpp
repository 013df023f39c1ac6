/*
 * Reads an orientation in stages, each able to stop with its own message: rewind, judge the first
 * four bytes, rewind again so that the stream can take its byte order from them, then read the
 * fixed fields and the extra bytes. Each stage relies on the cursor position left by the one
 * before. Results gather in locals, and the caller's orientation is assigned only after the last
 * step that can fail.
 */
#include "toolbox/ReadOrientation.h"

#include "toolbox/CGenericFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CViewOrientation.h"

#include <cstring>
#include <vector>

namespace
{

// Reads the fields after the byte-order mark; names the first field that could not be read.
bool ReadFields(Toolbox::CGenericFile& file, CViewOrientation& orientation, int& extraLength,
                std::string& error)
{
    unsigned version = 0;
    // The chain stops at the first failed read, so this names the earliest field that is absent
    // and stays null when every read succeeds. The order of the tests is the order of the fields
    // in the record, since each read continues where the last one ended.
    const char* missing = nullptr;
    if (!file.ReadUInt(&version))
        missing = "the version";
    else if (!file.ReadInt(&orientation.width) || !file.ReadInt(&orientation.height))
        missing = "the window size";
    else if (!file.ReadFloatArray(orientation.modelView.data(), 16))
        missing = "the model-view matrix";
    else if (!file.ReadFloatArray(orientation.projection.data(), 16))
        missing = "the projection matrix";
    else if (!file.ReadInt(&extraLength))
        missing = "the extra length";
    if (missing)
    {
        error = std::string("the orientation record ends before the end of ") + missing + ".";
        return false;
    }
    return true;
}

// Checks the extra length against the bytes left; reads the extra bytes only when they are wanted.
bool ReadExtraBytes(Toolbox::CGenericFile& file, int extraLength, bool wanted,
                    std::vector<unsigned char>& bytes, std::string& error)
{
    // Must come before the casts to unsigned types below, where -1 would turn into a huge count.
    if (extraLength < 0)
    {
        error = "the orientation record gives a negative extra length (" + std::to_string(extraLength) + ").";
        return false;
    }
    // Compared before anything is allocated: a record that announces 2000000000 bytes with 10 left
    // is refused here, not in resize. A negative remainder fails too, as extraLength is at least 0
    // by now, and is shown as 0.
    long remaining = file.GetRemaining();
    if (remaining < extraLength)
    {
        error = "the orientation record announces " + std::to_string(extraLength) +
                " bytes of extra view state, but only " + std::to_string(remaining < 0 ? 0 : remaining) +
                " follow.";
        return false;
    }
    // Comes after the length checks, so a cut-off record fails whether or not the caller wants the
    // extra bytes.
    if (!wanted)
        return true;
    bytes.resize(static_cast<std::size_t>(extraLength));
    if (!file.ReadUCharArray(bytes.data(), static_cast<unsigned>(extraLength)))
    {
        error = "the extra view state of the orientation record could not be read.";
        return false;
    }
    return true;
}

// Compares single bytes, not an integer, so the answer does not depend on the machine's own byte
// order. The mark must point at four readable bytes.
bool IsOrientationMark(const unsigned char* mark)
{
    static const unsigned char little[4] = {1, 2, 3, 4};
    static const unsigned char big[4] = {4, 3, 2, 1};
    return std::memcmp(mark, little, 4) == 0 || std::memcmp(mark, big, 4) == 0;
}

// What the file's first bytes show it to be, as " (it begins as a PLY mesh does)", or "".
std::string DescribeOtherFile(const unsigned char* mark)
{
    // The length is given because the four bytes have no terminator and may contain zeros. Shorter
    // signatures such as "ply" and "BM" are therefore tested as prefixes, and "soli" is as much of
    // "solid" as four bytes show.
    const std::string start(reinterpret_cast<const char*>(mark), 4);
    if (start.rfind("ply", 0) == 0)
        return " (it begins as a PLY mesh file does)";
    if (start == "soli")
        return " (it begins as an STL mesh file does)";
    if (start == "RIFF")
        return " (it begins as a movie or other RIFF file does)";
    if (start.rfind("BM", 0) == 0)
        return " (it begins as a BMP picture does)";
    return "";
}

} // namespace

bool ReadOrientation(Toolbox::CGenericFile& file, CViewOrientation& orientation, Toolbox::CMemoryFile* extra,
                     std::string& error)
{
    if (!file.Seek(0, Toolbox::CGenericFile::kSeekSet))
    {
        error = "the orientation record cannot be read from its start.";
        return false;
    }
    // An orientation record begins with its byte-order mark in either order; anything else is another kind
    // of file.
    unsigned char mark[4] = {0, 0, 0, 0};
    // Taken right after the rewind, so it is the length of the whole stream; it separates an empty
    // file from a short one and supplies the count in the message. The 148 bytes are 4 for the
    // mark, 4 for the version, 8 for the size, 2 x 64 for the matrices and 4 for the extra length.
    const long size = file.GetRemaining();
    if (size == 0)
    {
        error = "the file is empty (an orientation file holds at least 148 bytes).";
        return false;
    }
    if (!file.ReadUCharArray(mark, 4))
    {
        error = "the file holds only " + std::to_string(size < 0 ? 0 : size) +
                " bytes, too few for an orientation (at least 148).";
        return false;
    }
    if (!IsOrientationMark(mark))
    {
        error = "this is not an orientation file" + DescribeOtherFile(mark) +
                "; an orientation file is saved with File > Save orientation.";
        return false;
    }
    // The mark was read above as plain bytes to recognise the file; it is read again here to set
    // the byte order. Without the second rewind the version would be taken for the mark.
    if (!file.Seek(0, Toolbox::CGenericFile::kSeekSet) || !file.ReadByteOrderMark())
    {
        error = "the orientation record ends before the end of the byte-order mark.";
        return false;
    }
    CViewOrientation read;
    int extraLength = 0;
    std::vector<unsigned char> extraBytes;
    if (!ReadFields(file, read, extraLength, error) ||
        !ReadExtraBytes(file, extraLength, extra != nullptr, extraBytes, error))
        return false;
    // Growing can fail, so this comes before orientation is assigned. With an extra length of 0
    // the memory file is not touched and keeps its earlier content.
    if (extra && extraLength > 0)
    {
        if (extra->GetSize() < static_cast<unsigned>(extraLength) &&
            !extra->Grow(static_cast<unsigned>(extraLength)))
        {
            error = "there is not enough memory for " + std::to_string(extraLength) +
                    " bytes of extra view state.";
            return false;
        }
        std::memcpy(extra->GetBuffer(), extraBytes.data(), extraBytes.size());
    }
    orientation = read;
    return true;
}
