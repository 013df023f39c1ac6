// Save As: what the project holds copied into a new file, with the item headers as the project holds them
// and without the free room of the file it came from.

#include "project/CModelDatabase.h"

#include "project/CDatabaseLock.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/WriteWholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

bool CModelDatabase::SaveCopyAs(const std::string& path, std::string& error)
{
    if (GetAccess() == kAccessClosed)
    {
        error = "No project is open to be saved.";
        return false;
    }
    // A read-only project whose file another copy wrote holds item headers that no longer describe the
    // bytes: copying them would put one item's name over another's data. It must be read again first. A
    // file only renamed, moved or given other permissions still holds the bytes read, and is copied.
    if (HaveBytesChangedSinceRead(error))
        return false;
    // WriteWholeFile refuses a path that is an open project file, this one included.
    CDatabaseLock lock(*this, "CModelDatabase::SaveCopyAs");
    if (IsOpenForUpdate() && !FlushFile())
    {
        error = m_lastError;
        return false;
    }
    const long position = Tell();
    // The copy holds what the project holds: every item but the holes, in list order (the order the tree
    // and the searches follow), one after the other. Free room is left behind; each item keeps its id,
    // header and whole room, so a copy of a project without holes is the same bytes.
    std::vector<const CDataItem*> kept;
    for (const auto& item : m_items)
        if (item->GetType() != kTypeHole)
            kept.push_back(item.get());
    Toolbox::CMemoryFile header;
    header.SetLittleEndian(IsLittleEndian());
    if (!WriteFileHeader(header, m_name, static_cast<unsigned>(kept.size())))
    {
        error = "The header of " + path + " could not be made.";
        return false;
    }
    const auto copy = [&](std::FILE* file, std::string& copyError)
    {
        const auto written = [&](const void* bytes, std::size_t count)
        {
            if (count == 0 || std::fwrite(bytes, count, 1, file) == 1)
                return true;
            copyError = "Writing " + path + " failed: " + std::strerror(errno) + ".";
            return false;
        };
        if (!written(header.GetBuffer(), kFileHeaderSize))
            return false;
        std::vector<unsigned char> chunk(1 << 20);
        for (const CDataItem* item : kept)
        {
            // The header as this project holds it: a rename, a move or a delete whose write-back failed
            // (above all when the file was deleted while open) is kept in the copy.
            Toolbox::CMemoryFile image;
            if (!item->MakeHeaderImage(image, IsLittleEndian()))
            {
                copyError = "The header of item " + std::to_string(item->GetId()) + " could not be made.";
                return false;
            }
            if (!written(image.GetBuffer(), kItemHeaderSize))
                return false;
            const long end = item->GetPayloadOffset() + static_cast<long>(item->GetReservedSize());
            for (long offset = item->GetPayloadOffset(); offset < end;)
            {
                const auto n =
                    static_cast<unsigned>(std::min<long>(end - offset, static_cast<long>(chunk.size())));
                if (!Seek(offset, kSeekSet) || !ReadUCharArray(chunk.data(), n))
                {
                    copyError = "The project file " + GetPath() + " could not be read.";
                    return false;
                }
                if (!written(chunk.data(), n))
                    return false;
                offset += n;
            }
        }
        // Written while it was copied: the copy may hold bytes of both states, and is dropped.
        return !HaveBytesChangedSinceRead(copyError);
    };
    const bool written = WriteWholeFile(path, copy, error);
    Seek(position, kSeekSet);
    return written;
}
