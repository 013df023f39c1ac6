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
    if (extraLength < 0)
    {
        error = "the orientation record gives a negative extra length (" + std::to_string(extraLength) + ").";
        return false;
    }
    long remaining = file.GetRemaining();
    if (remaining < extraLength)
    {
        error = "the orientation record announces " + std::to_string(extraLength) +
                " bytes of extra view state, but only " + std::to_string(remaining < 0 ? 0 : remaining) +
                " follow.";
        return false;
    }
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

} // namespace

bool ReadOrientation(Toolbox::CGenericFile& file, CViewOrientation& orientation, Toolbox::CMemoryFile* extra,
                     std::string& error)
{
    if (!file.Seek(0, Toolbox::CGenericFile::kSeekSet))
    {
        error = "the orientation record cannot be read from its start.";
        return false;
    }
    if (!file.ReadByteOrderMark())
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
