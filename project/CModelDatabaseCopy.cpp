// Save As: the project file copied into a new file, with the item headers as the project holds them.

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
    // The header counts exactly the item headers copied; the items follow as they are in this file.
    Toolbox::CMemoryFile header;
    header.SetLittleEndian(IsLittleEndian());
    if (!WriteFileHeader(header, m_name, static_cast<unsigned>(m_items.size())))
    {
        error = "The header of " + path + " could not be made.";
        return false;
    }
    const auto copy = [&](std::FILE* file, std::string& copyError)
    {
        if (std::fwrite(header.GetBuffer(), kFileHeaderSize, 1, file) != 1)
        {
            copyError = "Writing " + path + " failed: " + std::strerror(errno) + ".";
            return false;
        }
        std::vector<unsigned char> chunk(1 << 20);
        for (long offset = kFileHeaderSize; offset < m_end;)
        {
            const auto n =
                static_cast<unsigned>(std::min<long>(m_end - offset, static_cast<long>(chunk.size())));
            if (!Seek(offset, kSeekSet) || !ReadUCharArray(chunk.data(), n))
            {
                copyError = "The project file " + GetPath() + " could not be read.";
                return false;
            }
            if (std::fwrite(chunk.data(), n, 1, file) != 1)
            {
                copyError = "Writing " + path + " failed: " + std::strerror(errno) + ".";
                return false;
            }
            offset += n;
        }
        // The item headers as this project holds them: a rename, a move or a delete whose write-back
        // failed (above all when the file was deleted while open) is kept in the copy.
        for (const auto& item : m_items)
        {
            Toolbox::CMemoryFile image;
            if (!item->MakeHeaderImage(image, IsLittleEndian()) ||
                std::fseek(file, item->GetHeaderOffset(), SEEK_SET) != 0 ||
                std::fwrite(image.GetBuffer(), kItemHeaderSize, 1, file) != 1)
            {
                copyError = "Writing " + path + " failed: " + std::strerror(errno) + ".";
                return false;
            }
        }
        // Written while it was copied: the copy may hold bytes of both states, and is dropped.
        return !HaveBytesChangedSinceRead(copyError);
    };
    const bool written = WriteWholeFile(path, copy, error);
    Seek(position, kSeekSet);
    return written;
}
