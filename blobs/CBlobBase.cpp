/*
 * Stores a table of record offsets behind a fixed header and moves records in and out through the
 * offsets. Opening reads the header, checks the counts against the file size, sizes the tables and
 * only then reads them; creating writes the header and a table of zeros. A write puts the record
 * down first, then its offset in memory, then the whole table in place. The transfers share one
 * file position and one non-recursive mutex, so the helpers they call under the lock must not take
 * it again.
 */
#include "blobs/CBlobBase.h"

#include <filesystem>
#include <limits>

namespace
{
// Offsets are stored in 32 bits, so a record cannot start beyond this byte.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kByteOrderMark = 0x04030201;
} // namespace

std::unique_ptr<CBlobBase::CBlobItem> CBlobBase::CBlobItem::Create() const
{
    return std::make_unique<CBlobItem>();
}

bool CBlobBase::CBlobItem::Read(Toolbox::CGenericFile&)
{
    return true;
}

bool CBlobBase::CBlobItem::Write(Toolbox::CGenericFile&)
{
    return true;
}

bool CBlobBase::CBlobItem::Combine(const std::vector<CBlobItem*>&)
{
    return true;
}

std::unique_ptr<CBlobBase::CExtraInfo> CBlobBase::CExtraInfo::Create() const
{
    return std::make_unique<CExtraInfo>();
}

bool CBlobBase::CExtraInfo::Read(Toolbox::CGenericFile&)
{
    return true;
}

bool CBlobBase::CExtraInfo::Write(Toolbox::CGenericFile&)
{
    return true;
}

CBlobBase::CBlobBase(int kind) : m_kind(kind)
{
}

CBlobBase::~CBlobBase()
{
    // The call is qualified because a destructor does not dispatch to derived classes; a class
    // with its own Close has to call it from its own destructor.
    CBlobBase::Close();
}

std::unique_ptr<CBlobBase> CBlobBase::Create() const
{
    return std::make_unique<CBlobBase>(m_kind);
}

bool CBlobBase::ReadHeader(int& kind)
{
    kind = 0;
    int steps = 0;
    int items = 0;
    // The chain stops at the first failed read, and values not reached stay 0. The counts are
    // stored even on failure, so callers close the blob or overwrite them.
    const bool ok = m_file.ReadByteOrderMark() && m_file.ReadVersion() && m_file.ReadInt(&kind) &&
                    m_file.ReadInt(&steps) && m_file.ReadInt(&items);
    m_steps = steps;
    m_items = items;
    return ok;
}

long CBlobBase::FileSize()
{
    const long here = m_file.Tell();
    if (here < 0 || !m_file.Seek(0, Toolbox::CGenericFile::kSeekEnd))
        return -1;
    const long size = m_file.Tell();
    // Going back to the old position lets the caller read the table straight after asking for the
    // size.
    m_file.Seek(here, Toolbox::CGenericFile::kSeekSet);
    return size;
}

bool CBlobBase::TableFits(long size) const
{
    // An unknown size of -1 is refused here too, being smaller than the header.
    if (m_steps < 0 || m_items < 0 || size < static_cast<long>(kHeaderSize))
        return false;
    // A step takes one offset per item plus one for its extra info: 10 steps of 3 items need 4 *
    // 10 * 4 = 160 bytes, so a file of at least 180. Even the largest int counts give 2^64 - 2^33,
    // which still fits in 64 bits.
    const std::uint64_t table = 4ull * std::uint64_t(m_steps) * (std::uint64_t(m_items) + 1);
    return table <= std::uint64_t(size) - kHeaderSize;
}

bool CBlobBase::Open(const std::string& path)
{
    Close();
    if (!m_file.Open(path, Toolbox::CGenericFile::kAccessRead))
        return false;
    int kind = 0;
    const bool header = ReadHeader(kind);
    // The size check comes before ResizeTable, so damaged counts cannot cause an allocation larger
    // than the file justifies.
    if (kind != m_kind || !header || !TableFits(FileSize()))
    {
        Close();
        return false;
    }
    ResizeTable();
    m_tablePosition = kHeaderSize;
    if (!ReadTable())
    {
        Close();
        return false;
    }
    return true;
}

bool CBlobBase::OpenOrCreate(const std::string& path, int steps, int items, MissingList* missing)
{
    if (missing)
        missing->clear();
    Close();
    if (steps < 0 || items < 0)
        return false;
    std::error_code code;
    if (!std::filesystem::exists(path, code))
        return CreateFile(path, steps, items, missing);
    if (!m_file.Open(path, Toolbox::CGenericFile::kAccessReadWrite))
        return false;
    int kind = 0;
    const bool header = ReadHeader(kind);
    if (header && kind != m_kind)
    {
        // Never append to, nor replace, a blob of another kind.
        Close();
        return false;
    }
    // Other counts, or a table that does not fit, fall through to the replacement below.
    if (header && m_steps == steps && m_items == items && TableFits(FileSize()))
    {
        ResizeTable();
        m_tablePosition = kHeaderSize;
        // Seeking to the end places the next record after the existing ones; listing the missing
        // entries keeps that position.
        if (ReadTable() && m_file.Seek(0, Toolbox::CGenericFile::kSeekEnd))
        {
            if (missing)
                ListMissingEntries(*missing);
            return true;
        }
    }
    Close();
    return CreateFile(path, steps, items, missing);
}

bool CBlobBase::CreateFile(const std::string& path, int steps, int items, MissingList* missing)
{
    const std::uint64_t table = 4ull * std::uint64_t(steps) * (std::uint64_t(items) + 1);
    // The first record starts right after the table, so that offset must fit in 32 bits. For 1,000
    // steps of 1,000 items it is 20 + 4,004,000 = 4,004,020.
    if (kHeaderSize + table > kMaxOffset)
        return false;
    if (!m_file.Open(path, Toolbox::CGenericFile::kAccessWrite))
        return false;
    m_steps = steps;
    m_items = items;
    const bool header = m_file.WriteByteOrderMark() && m_file.WriteVersion(kVersion) &&
                        m_file.WriteInt(&m_kind) && m_file.WriteInt(&m_steps) && m_file.WriteInt(&m_items);
    ResizeTable();
    m_tablePosition = kHeaderSize;
    // The zero table reserves its space, and the position is left just behind it, where the first
    // record goes.
    const bool written = header && WriteTable();
    if (missing)
    {
        // A new blob has no entries, so the full grid is listed; OpenOrCreate has already emptied
        // the list.
        missing->reserve(std::size_t(steps) * std::size_t(items));
        for (int s = 0; s < steps; ++s)
            for (int j = 0; j < items; ++j)
                missing->emplace_back(s, j);
    }
    return written;
}

void CBlobBase::Close()
{
    m_steps = 0;
    m_items = 0;
    m_tablePosition = 0;
    m_itemOffsets.clear();
    m_extraOffsets.clear();
    m_file.Close();
}

void CBlobBase::ListMissingEntries(MissingList& missing)
{
    missing.clear();
    const long size = FileSize();
    // With an unknown size the end is 0, which makes every offset count as absent. In a file of
    // 500 bytes, offset 499 is present and 500 is absent.
    const std::uint64_t end = size < 0 ? 0 : std::uint64_t(size);
    const auto absent = [end](std::uint32_t offset) { return offset == 0 || offset >= end; };
    for (int s = 0; s < m_steps; ++s)
    {
        const bool noInfo = absent(m_extraOffsets[s]);
        for (int j = 0; j < m_items; ++j)
        {
            if (noInfo || absent(m_itemOffsets[std::size_t(s) * m_items + j]))
                missing.emplace_back(s, j);
        }
    }
}

bool CBlobBase::IsEntry(int step, int item) const
{
    return step >= 0 && step < m_steps && item >= 0 && item < m_items;
}

bool CBlobBase::ReadEntryAt(std::uint32_t offset, CBlobItem& record)
{
    // An unwritten entry is no error: the record keeps its contents. The caller holds the lock.
    if (offset == 0)
        return true;
    return m_file.Seek(long(offset), Toolbox::CGenericFile::kSeekSet) && record.Read(m_file);
}

bool CBlobBase::ReadItem(int step, int item, CBlobItem& record)
{
    if (step < 0 || step >= m_steps || item < -1 || item >= m_items)
        return false;
    // This branch comes before the lock because ReadWholeStep takes the same mutex itself. With
    // one item, -1 becomes item 0 below and needs no combining.
    if (item == -1 && m_items != 1)
        return ReadWholeStep(step, record);
    const int j = item < 0 ? 0 : item;
    std::lock_guard lock(m_section);
    // Entries lie step after step: with 4 items, step 2, item 1 is at 2 * 4 + 1 = 9. The cast
    // keeps the product out of int range limits.
    return ReadEntryAt(m_itemOffsets[std::size_t(step) * m_items + j], record);
}

bool CBlobBase::ReadWholeStep(int step, CBlobItem& record)
{
    // Reading into fresh records leaves the caller's record alone if one read fails. The first
    // list owns them, the second lends them to Combine, which runs after the lock is released.
    std::vector<std::unique_ptr<CBlobItem>> fresh;
    std::vector<CBlobItem*> list;
    {
        std::lock_guard lock(m_section);
        for (int j = 0; j < m_items; ++j)
        {
            fresh.push_back(record.Create());
            if (!ReadEntryAt(m_itemOffsets[std::size_t(step) * m_items + j], *fresh.back()))
                return false;
            list.push_back(fresh.back().get());
        }
    }
    return record.Combine(list);
}

template <typename Record> bool CBlobBase::AppendRecord(Record& record, std::uint32_t& slot)
{
    std::lock_guard lock(m_section);
    const long position = m_file.Tell();
    // A failed Tell is negative, and 0 is reserved for unwritten entries, so neither may become an
    // offset.
    if (position <= 0 || std::uint64_t(position) > kMaxOffset)
        return false;
    // The record reaches the disk before the table entry that points at it.
    const bool written = record.Write(m_file) && m_file.Flush();
    // The end may be at most 2^32, so the last byte still has a 32-bit offset. A negative Tell
    // turns into a huge unsigned value and fails as well.
    if (!written || std::uint64_t(m_file.Tell()) > kMaxOffset + 1)
        return false;
    slot = static_cast<std::uint32_t>(position);
    return SaveTable();
}

bool CBlobBase::WriteItem(int step, int item, CBlobItem& record)
{
    if (!IsEntry(step, item))
        return false;
    // The slot is passed by reference, so the tables must not be resized by Open or Close during
    // the call.
    return AppendRecord(record, m_itemOffsets[std::size_t(step) * m_items + item]);
}

bool CBlobBase::ReadExtraInfo(int step, CExtraInfo& record)
{
    if (step < 0 || step >= m_steps)
        return false;
    std::lock_guard lock(m_section);
    const std::uint32_t offset = m_extraOffsets[step];
    if (offset == 0)
        return true;
    return m_file.Seek(long(offset), Toolbox::CGenericFile::kSeekSet) && record.Read(m_file);
}

bool CBlobBase::WriteExtraInfo(int step, CExtraInfo& record)
{
    if (step < 0 || step >= m_steps)
        return false;
    return AppendRecord(record, m_extraOffsets[step]);
}

bool CBlobBase::SaveTable()
{
    const long here = m_file.Tell();
    if (here < 0 || !m_file.Seek(long(m_tablePosition), Toolbox::CGenericFile::kSeekSet))
        return false;
    const bool written = WriteTable();
    // The seek stands first so that the position is restored even when writing the table failed.
    return m_file.Seek(here, Toolbox::CGenericFile::kSeekSet) && written;
}

bool CBlobBase::WriteTable()
{
    // Item offsets go before extra-info offsets, the order in which ReadTable expects them.
    return m_file.WriteUIntArray(m_itemOffsets.data(), unsigned(m_itemOffsets.size())) &&
           m_file.WriteUIntArray(m_extraOffsets.data(), unsigned(m_extraOffsets.size())) && m_file.Flush();
}

bool CBlobBase::ReadTable()
{
    // The array sizes decide how much is read, so ResizeTable must have run for the checked
    // counts.
    return m_file.ReadUIntArray(m_itemOffsets.data(), unsigned(m_itemOffsets.size())) &&
           m_file.ReadUIntArray(m_extraOffsets.data(), unsigned(m_extraOffsets.size()));
}

void CBlobBase::ResizeTable()
{
    m_itemOffsets.assign(std::size_t(m_steps) * std::size_t(m_items), 0);
    m_extraOffsets.assign(std::size_t(m_steps), 0);
}
