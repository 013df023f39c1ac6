/*
 * Holds what the landmark primitives share: the header at the start of their stream records and
 * the helpers for their point index arrays. ReadHeader takes the fields in the order WriteHeader
 * puts them, and MinimumHeaderSize tests the same version limits, so a new header field has to be
 * added to all three.
 */
#include "landmarks/CLandmarkElement.h"

#include "toolbox/CGenericFile.h"

namespace
{
constexpr unsigned kVersionName = 514;
constexpr unsigned kVersionSelected = 519;
constexpr unsigned kVersionGroup = 521;
constexpr unsigned kVersionAutoApply = 531;
// Streams before the name was a string held a fixed-width name field of this many bytes.
constexpr unsigned kOldNameBytes = 28;
} // namespace

unsigned CLandmarkElement::MinimumHeaderSize(unsigned version)
{
    // An empty name counts 4 bytes. Version 513 gives 28, version 520 gives 4 + 1 = 5 and version
    // 531 gives 4 + 1 + 4 + 1 = 10.
    unsigned size = version >= kVersionName ? 4 : kOldNameBytes;
    size += version >= kVersionSelected ? 1 : 0;
    size += version >= kVersionGroup ? 4 : 0;
    size += version >= kVersionAutoApply ? 1 : 0;
    return size;
}

bool CLandmarkElement::WriteHeader(Toolbox::CGenericFile& file) const
{
    return file.WriteString(m_name) && file.WriteBool(&m_selected) && file.WriteInt(&m_groupId) &&
           file.WriteBool(&m_autoApply);
}

bool CLandmarkElement::ReadHeader(Toolbox::CGenericFile& file)
{
    // Set before the first read, so the element counts as changed even when reading fails halfway.
    m_changed = true;
    const unsigned version = file.GetVersion();
    if (version >= kVersionName)
    {
        if (!file.ReadString(m_name))
            return false;
    }
    else
    {
        char oldName[kOldNameBytes];
        // The bytes are read just to move the stream past them; the record's own data follows
        // directly, as the later header fields start at higher versions.
        if (!file.ReadCharArray(oldName, kOldNameBytes))
            return false;
    }
    // A field the version lacks keeps the value the element already had.
    if (version >= kVersionSelected && !file.ReadBool(&m_selected))
        return false;
    if (version >= kVersionGroup && !file.ReadInt(&m_groupId))
        return false;
    if (version >= kVersionAutoApply && !file.ReadBool(&m_autoApply))
        return false;
    return true;
}

bool CLandmarkElement::ArrayUses(const int* indices, int count, int point)
{
    for (int i = 0; i < count; ++i)
    {
        if (indices[i] == point)
            return true;
    }
    return false;
}

void CLandmarkElement::ArrayOnPointErased(int* indices, int count, int erased)
{
    for (int i = 0; i < count; ++i)
    {
        // Erasing 3 turns 2, 3, 5 into 2, 3, 4. The kept 3 then names the point that moved into
        // the gap, so a caller that wants the slot emptied must replace 3 by -1 before this call;
        // afterwards a former 4 looks the same.
        if (indices[i] > erased)
            --indices[i];
    }
}

void CLandmarkElement::ArrayReplace(int* indices, int count, int oldIndex, int newIndex)
{
    for (int i = 0; i < count; ++i)
    {
        if (indices[i] == oldIndex)
            indices[i] = newIndex;
    }
}

bool CLandmarkElement::ArrayIsComplete(const int* indices, int count)
{
    // An array with a count of 0 is complete.
    return !ArrayUses(indices, count, -1);
}
