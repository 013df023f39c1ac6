// Undoing an operation that failed part-way: a full disk lets an operation write some of its bytes and
// then refuses the rest. While an undo scope records, every write first keeps the bytes it overwrites
// inside the file's old length; rolling back writes them back, cuts the file to its old length and
// restores the item list, so that the project is byte for byte what it was.

#include "project/CModelDatabase.h"

#include "platform/OpenFileCalls.h"

#include "project/CDatabaseLock.h"
#include "project/CImportQuestions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace
{
// Said when a failed or stopped store could not be rolled back.
constexpr const char* kNotBroughtBack = "\r\n\r\nThe project file could not be brought back to how it was; "
                                        "it is repaired when it is opened again.";
} // namespace

CModelDatabase::CUndoScope::CUndoScope(CModelDatabase& database, bool withItems) : m_database(database)
{
    if (database.m_undo || !database.CanWrite())
        return;
    // Buffered writes reach the file first, so that its length is the length of what was written.
    struct stat status
    {
    };
    if (!database.FlushFile() || fstat(fileno(database.m_file), &status) != 0)
        return;
    auto log = std::make_unique<CUndoLog>();
    log->length = static_cast<long>(status.st_size);
    log->withItems = withItems;
    if (withItems)
    {
        log->items.reserve(database.m_items.size());
        for (const auto& item : database.m_items)
            log->items.push_back(database.CopyRecord(*item));
    }
    log->highestId = database.m_highestId;
    log->end = database.m_end;
    log->countOnDisk = database.m_countOnDisk;
    log->nameOnDisk = database.m_nameOnDisk;
    database.m_undo = std::move(log);
    database.m_writeErrno = 0;
    m_owner = true;
}

CModelDatabase::CUndoScope::~CUndoScope()
{
    Keep();
}

void CModelDatabase::CUndoScope::Keep()
{
    if (m_owner)
        m_database.m_undo.reset();
    m_owner = false;
}

bool CModelDatabase::CUndoScope::RollBack()
{
    if (!m_owner)
        return false;
    std::unique_ptr<CUndoLog> log = std::move(m_database.m_undo);
    m_owner = false;
    CModelDatabase& d = m_database;
    // What the run-time library still buffers belongs to the failed writes: it is written or dropped
    // here, before the file is cut, so that it cannot reach the file afterwards.
    std::fflush(d.m_file);
    std::clearerr(d.m_file);
    // The open file is cut, not the one at its path: that may be another file by now.
    bool ok = Platform::TruncateOpenFile(fileno(d.m_file), log->length);
    for (auto saved = log->saved.rbegin(); saved != log->saved.rend(); ++saved)
    {
        ok = d.Toolbox::CFile::Seek(saved->first, kSeekSet) &&
             d.Toolbox::CFile::WriteUCharArray(saved->second.data(),
                                               static_cast<unsigned>(saved->second.size())) &&
             ok;
    }
    ok = std::fflush(d.m_file) == 0 && ok;
    d.m_highestId = log->highestId;
    d.m_end = log->end;
    d.m_countOnDisk = ok ? log->countOnDisk : kCountUnknown;
    d.m_nameOnDisk = log->nameOnDisk;
    if (log->withItems)
    {
        d.ClearRecords();
        for (auto& item : log->items)
            d.AppendRecord(std::move(item));
    }
    d.Toolbox::CFile::Seek(0, kSeekSet);
    return ok;
}

bool CModelDatabase::KeepForUndo(unsigned length)
{
    if (!m_undo || length == 0)
        return true;
    const long position = Tell();
    if (position < 0)
        return false;
    if (position >= m_undo->length)
        return true;
    const long kept = std::min<long>(static_cast<long>(length), m_undo->length - position);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(kept));
    const bool read = ReadUCharArray(bytes.data(), static_cast<unsigned>(kept));
    if (!Toolbox::CFile::Seek(position, kSeekSet) || !read)
        return false;
    m_undo->saved.emplace_back(position, std::move(bytes));
    return true;
}

bool CModelDatabase::KeepForUndoAt(long position, std::size_t length)
{
    if (!m_undo || length == 0 || position >= m_undo->length)
        return true;
    const long kept = std::min<long>(static_cast<long>(length), m_undo->length - position);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(kept));
    if (Platform::ReadOpenFileAt(fileno(m_file), position, bytes.data(), bytes.size()) != kept)
        return false;
    m_undo->saved.emplace_back(position, std::move(bytes));
    return true;
}

std::unique_ptr<CModelDatabase::CDataItem> CModelDatabase::CopyRecord(const CDataItem& item) const
{
    std::unique_ptr<CDataItem> copy = NewItemOfType(item.GetType(), item.GetId(), item.GetParent());
    if (!copy)
        copy = std::make_unique<CHole>(item.GetId(), item.GetReservedSize());
    copy->m_name = item.m_name;
    copy->m_parent = item.m_parent;
    copy->m_reservedSize = item.m_reservedSize;
    copy->m_payloadOffset = item.m_payloadOffset;
    copy->m_dirty = item.m_dirty;
    if (auto* file = dynamic_cast<CFileData*>(copy.get()))
        file->SetFileName(item.GetFileName());
    if (auto* hole = dynamic_cast<CHole*>(copy.get()))
        hole->SetOnDisk(item.GetType() != kTypeHole || static_cast<const CHole&>(item).IsOnDisk());
    return copy;
}

std::string CModelDatabase::WriteFailureReason() const
{
    if (!m_notInPlace.empty())
        return m_notInPlace;
    switch (m_writeErrno)
    {
    case 0:
        return {};
    case ENOSPC:
    case EDQUOT:
        return "there is not enough space on the disk";
    case EFBIG:
        return "the project file has reached the largest size the system allows";
    default:
        return std::strerror(m_writeErrno);
    }
}

bool CModelDatabase::TakeBackStopped(CDatabaseLock& lock, CUndoScope& undo, const std::string& what,
                                     CImportQuestions& questions)
{
    questions.stopped = true;
    if (undo.RollBack())
        return false;
    questions.failed = true;
    std::string shown = what;
    if (!shown.empty() && shown[0] >= 'A' && shown[0] <= 'Z')
        shown[0] = static_cast<char>(shown[0] - 'A' + 'a');
    m_lastError = "The import was stopped, but " + shown + " could not all be taken back." + kNotBroughtBack;
    lock.Release();
    questions.Report(m_lastError);
    return false;
}

bool CModelDatabase::StoreFailed(CDatabaseLock& lock, CUndoScope& undo, const std::string& what,
                                 CImportQuestions& questions)
{
    std::string reason = WriteFailureReason();
    if (reason.empty())
        reason = m_lastError;
    const bool restored = undo.RollBack();
    std::string text = what + " could not be imported: " + reason;
    if (text.back() != '.')
        text += ".";
    text += restored ? "\r\n\r\nThe project is unchanged." : std::string(kNotBroughtBack);
    m_lastError = text;
    // Messages are shown without the lock: the user may take time to close them.
    lock.Release();
    questions.failed = true;
    questions.Report(text);
    return false;
}

bool CModelDatabase::WriteInt(const int* value)
{
    errno = 0;
    return CheckFileInPlace() && KeepForUndo(sizeof(int)) && Toolbox::CFile::WriteInt(value);
}

bool CModelDatabase::WriteUInt(const unsigned* value)
{
    errno = 0;
    return CheckFileInPlace() && KeepForUndo(sizeof(unsigned)) && Toolbox::CFile::WriteUInt(value);
}

bool CModelDatabase::WriteCharArray(const char* values, unsigned count)
{
    errno = 0;
    return CheckFileInPlace() && KeepForUndo(count) && Toolbox::CFile::WriteCharArray(values, count);
}

bool CModelDatabase::WriteUCharArray(const unsigned char* values, unsigned count)
{
    errno = 0;
    return CheckFileInPlace() && KeepForUndo(count) && Toolbox::CFile::WriteUCharArray(values, count);
}
