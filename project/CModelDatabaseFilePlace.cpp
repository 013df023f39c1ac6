// The project file's lock against a second writer, the check that the file open is still the one at its
// path, and the check that a read-only project's file was not written since it was read.

#include "project/CModelDatabase.h"

#include "platform/OpenFileCalls.h"

bool CModelDatabase::IsFileInPlace(std::string& why) const
{
    if (m_file == nullptr)
        return true;
    const std::string reason = Platform::DescribeFileNotAtPath(fileno(m_file), GetPath());
    if (reason.empty())
        return true;
    why = "The project file " + GetPath() + " cannot be written any more: " + reason +
          ". Save the project under another name to keep your changes.";
    return false;
}

bool CModelDatabase::CheckFileInPlace()
{
    m_notInPlace.clear();
    if (m_file == nullptr || !IsOpenForUpdate())
        return true;
    m_notInPlace = Platform::DescribeFileNotAtPath(fileno(m_file), GetPath());
    return m_notInPlace.empty();
}

void CModelDatabase::LockOrReopenReadOnly(const std::string& path)
{
    m_openElsewhere = false;
    if (!IsOpenForUpdate() ||
        Platform::TryLockFileExclusive(fileno(m_file)) != Platform::FileLockResult::kHeldElsewhere)
        return;
    m_openElsewhere = true;
    Toolbox::CFile::Close();
    Toolbox::CFile::Open(path, kAccessRead);
}

void CModelDatabase::StampOpenFile()
{
    m_stamped = m_file != nullptr && Platform::GetFileStamp(fileno(m_file), m_readStamp);
}

bool CModelDatabase::HasChangedSinceRead(std::string& why) const
{
    return ChangedSinceRead(false, why);
}

bool CModelDatabase::HaveBytesChangedSinceRead(std::string& why) const
{
    return ChangedSinceRead(true, why);
}

bool CModelDatabase::ChangedSinceRead(bool bytesOnly, std::string& why) const
{
    if (m_file == nullptr || !IsReadOnly() || !m_stamped)
        return false;
    Platform::FileStamp now;
    if (!Platform::GetFileStamp(fileno(m_file), now))
        return false;
    // A rename, a move or a change of permissions changes the change time alone: the bytes are those read.
    const bool sameBytes = now.size == m_readStamp.size &&
                           now.modifiedSeconds == m_readStamp.modifiedSeconds &&
                           now.modifiedNanoseconds == m_readStamp.modifiedNanoseconds;
    if (bytesOnly ? sameBytes : now == m_readStamp)
        return false;
    why = "The project " + GetPath() +
          " was changed in another window of Tessorel after it was read here: its items must be read again "
          "before any of them can be shown.";
    return true;
}

bool CModelDatabase::HasChangedSinceRead() const
{
    std::string ignored;
    return HasChangedSinceRead(ignored);
}
