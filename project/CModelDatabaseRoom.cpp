// Room for payloads: first-fit reuse of holes, appending, moving an item that outgrew its room, turning
// rooms into holes and merging holes that touch.
//
// The order of writes keeps the file readable after an interruption at any point:
//   1. the payload goes into room that no header reaches yet (the end of the file, or the inside of a
//      hole), and with a split hole the header of the rest behind it;
//   2. the item count grows first when the number of headers will grow (a count above the number of
//      headers ends reading cleanly at the end of the file);
//   3. one header write makes the new room reachable;
//   4. only then does the old room of a moved item become a hole.
// Between 3 and 4 the moved item's id has two headers; the reader keeps the first and frees the other.

#include "project/CModelDatabase.h"

#include "project/CFileWriteBatch.h"
#include "project/CModelDatabaseIndex.h"

#include "platform/OpenFileCalls.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <unordered_set>

CModelDatabase::CPlacement CModelDatabase::FindRoom(unsigned size, long before) const
{
    CPlacement room;
    room.headerOffset = m_end;
    room.size = size;
    // The first hole in list order that is large enough and that the file holds as a hole.
    for (const auto& [order, item] : m_index->Holes())
    {
        if (item->GetReservedSize() < size || !static_cast<const CHole*>(item)->IsOnDisk() ||
            item->GetHeaderOffset() >= before)
            continue;
        room.hole = item;
        room.headerOffset = item->GetHeaderOffset();
        const unsigned spare = item->GetReservedSize() - size;
        if (spare <= static_cast<unsigned>(kItemHeaderSize))
            room.size = item->GetReservedSize();
        else
        {
            room.split = true;
            room.restSize = spare - static_cast<unsigned>(kItemHeaderSize);
        }
        break;
    }
    return room;
}

int CModelDatabase::NextId()
{
    // Ids are never reused while the file is open: once the largest id is taken, no item can be made.
    if (m_highestId == INT_MAX)
    {
        m_lastError = "The project file " + GetPath() + " has no item ids left.";
        return 0;
    }
    return ++m_highestId;
}

void CModelDatabase::GiveBackId(int id)
{
    if (id != 0 && id == m_highestId)
        --m_highestId;
}

bool CModelDatabase::WritePayloadRegion(long payloadOffset, unsigned size, const unsigned char* payload,
                                        unsigned length)
{
    if (!Seek(payloadOffset, kSeekSet) || (length > 0 && !WriteUCharArray(payload, length)) ||
        !WriteZeros(static_cast<long>(size) - static_cast<long>(length)))
        return Fail("a payload");
    return true;
}

bool CModelDatabase::WriteIntoRoom(const CPlacement& room, CDataItem& item, const unsigned char* payload,
                                   unsigned length)
{
    const long payloadOffset = room.headerOffset + kItemHeaderSize;
    if (!room.hole)
    {
        // Appended: header and payload behind the last counted item, reachable only once counted.
        if (m_countOnDisk != m_items.size() && !WriteCount(m_items.size()))
            return false;
        if (!Seek(room.headerOffset, kSeekSet) || !item.WriteHeader(*this))
            return Fail("an item header");
        if (!WritePayloadRegion(payloadOffset, room.size, payload, length) || !FlushFile())
            return false;
        return WriteCount(m_items.size() + 1) && FlushFile();
    }
    if (!WritePayloadRegion(payloadOffset, room.size, payload, length))
        return false;
    if (room.split)
    {
        CHole rest(room.hole->GetId(), room.restSize);
        rest.SetPayloadOffset(payloadOffset + room.size + kItemHeaderSize);
        if (!Seek(rest.GetHeaderOffset(), kSeekSet) || !rest.WriteHeader(*this))
            return Fail("a hole header");
    }
    if (!FlushFile())
        return false;
    if (room.split && !WriteCount(std::max(m_items.size() + 1, m_countOnDisk)))
        return false;
    if (!Seek(room.headerOffset, kSeekSet) || !item.WriteHeader(*this))
        return Fail("an item header");
    return FlushFile();
}

void CModelDatabase::CommitRoom(const CPlacement& room)
{
    if (!room.hole)
    {
        m_end = room.headerOffset + kItemHeaderSize + static_cast<long>(room.size);
        return;
    }
    if (room.split)
    {
        // The hole keeps its id and lives on behind the new item; its header is already on disk.
        CHole& rest = static_cast<CHole&>(*room.hole);
        const bool wasDirty = rest.IsDirty();
        rest.Resize(room.restSize);
        rest.SetPayloadOffset(room.headerOffset + 2 * kItemHeaderSize + static_cast<long>(room.size));
        rest.SetDirty(wasDirty);
        return;
    }
    RemoveRecordAt(FindItemSlot(room.hole->GetId()));
}

CModelDatabase::CDataItem* CModelDatabase::PlaceItem(std::unique_ptr<CDataItem> item,
                                                     const unsigned char* payload, unsigned length)
{
    if (GetAccess() == kAccessClosed)
        return nullptr;
    const CPlacement room = FindRoom(std::max(item->GetReservedSize(), length));
    item->m_reservedSize = room.size;
    item->m_payloadOffset = room.headerOffset + kItemHeaderSize;
    item->m_dirty = false;
    // The payload region must cover the whole reserved room; the payload itself is written only when it
    // fits. A write that fails part-way (a full disk) leaves the file as it was.
    CUndoScope undo(*this, false);
    if (!WriteIntoRoom(room, *item, payload, length <= room.size ? length : 0))
    {
        undo.RollBack();
        GiveBackId(item->GetId());
        return nullptr;
    }
    undo.Keep();
    CommitRoom(room);
    CDataItem* placed = item.get();
    AppendRecord(std::move(item));
    return placed;
}

bool CModelDatabase::MoveItem(CDataItem& item, const unsigned char* payload, unsigned length,
                              unsigned reserve, long before)
{
    const long oldPayloadOffset = item.GetPayloadOffset();
    const unsigned oldSize = item.GetReservedSize();
    // The old room becomes a hole of its own id, which must be had before anything is written.
    const int holeId = NextId();
    if (holeId == 0)
        return false;
    const CPlacement room = FindRoom(reserve, before);
    item.m_reservedSize = room.size;
    item.m_payloadOffset = room.headerOffset + kItemHeaderSize;
    CUndoScope undo(*this, false);
    if (!WriteIntoRoom(room, item, payload, length))
    {
        undo.RollBack();
        GiveBackId(holeId);
        item.m_reservedSize = oldSize;
        item.m_payloadOffset = oldPayloadOffset;
        return false;
    }
    undo.Keep();
    // The new copy is reachable; the old room becomes a hole (its header is retried by the next
    // write-back should writing it fail now).
    CommitRoom(room);
    item.m_dirty = false;
    auto hole = std::make_unique<CHole>(holeId, oldSize);
    hole->SetPayloadOffset(oldPayloadOffset);
    hole->SetDirty(true);
    CHole& placed = *hole;
    AppendRecord(std::move(hole));
    const bool wiped =
        WriteHeaderAt(placed) && FlushFile() && WritePayloadRegion(oldPayloadOffset, oldSize, nullptr, 0);
    // The freed room joins the holes it touches, so that rewrites leave rooms the next rewrites fit into.
    return MergeWithNeighbours(placed) && wiped;
}

bool CModelDatabase::MakeHole(int id, bool dropRecord)
{
    if (GetAccess() == kAccessClosed)
        return false;
    const std::size_t slot = FindItemSlot(id);
    if (slot >= m_items.size())
        return true;
    std::unique_ptr<CHole> hole = WriteHoleOver(*m_items[slot], dropRecord);
    if (!hole)
        return false;
    const bool written = !hole->IsDirty();
    if (dropRecord)
        RemoveRecordAt(slot);
    CHole& placed = *hole;
    AppendRecord(std::move(hole));
    return MergeWithNeighbours(placed) && written;
}

std::unique_ptr<CModelDatabase::CHole> CModelDatabase::WriteHoleOver(const CDataItem& item, bool dropRecord)
{
    // A dropped item's id vanishes with it; should no new id be left, its room keeps that id as a hole.
    int holeId = NextId();
    if (holeId == 0 && dropRecord)
        holeId = item.GetId();
    if (holeId == 0)
        return nullptr;
    auto hole = std::make_unique<CHole>(holeId, item.GetReservedSize());
    hole->SetPayloadOffset(item.GetPayloadOffset());
    hole->SetDirty(true);
    // A failed write leaves the hole dirty: the operation answers false and the next write-back rewrites
    // its header.
    if (WriteHeaderAt(*hole) &&
        !WritePayloadRegion(hole->GetPayloadOffset(), hole->GetReservedSize(), nullptr, 0))
        hole->SetDirty(true);
    return hole;
}

bool CModelDatabase::MergeHoles()
{
    if (GetAccess() == kAccessClosed)
        return false;
    // Items tile the file, so two holes that touch are neighbours among the holes by offset: only the
    // holes are walked.
    std::unordered_set<const CDataItem*> absorbed;
    std::vector<CHole*> grown;
    CHole* previous = nullptr;
    for (const auto& [offset, item] : m_index->HolesByOffset())
    {
        // A hole whose header never reached the file is still the deleted item there: it stays apart.
        if (!static_cast<const CHole*>(item)->IsOnDisk())
        {
            previous = nullptr;
            continue;
        }
        const long previousEnd =
            previous ? previous->GetPayloadOffset() + static_cast<long>(previous->GetReservedSize()) : 0;
        const std::uint64_t merged = previous ? std::uint64_t(previous->GetReservedSize()) +
                                                    item->GetReservedSize() +
                                                    static_cast<std::uint64_t>(kItemHeaderSize)
                                              : 0;
        if (!previous || previousEnd + kItemHeaderSize != offset ||
            merged > static_cast<std::uint64_t>(INT_MAX))
        {
            previous = static_cast<CHole*>(item);
            continue;
        }
        // The two touch: the first grows over the second's header and room.
        if (grown.empty() || grown.back() != previous)
            grown.push_back(previous);
        previous->Resize(static_cast<unsigned>(merged));
        absorbed.insert(item);
    }
    RemoveRecords(absorbed);
    return WriteHoleSizes(grown);
}

bool CModelDatabase::WriteHoleSizes(const std::vector<CHole*>& grown)
{
    // Each hole that grew takes its final size in place (one 4-byte write): it and the holes it took in
    // are holes on disk already, so the file reads the same whether or not the write got there.
    CFileWriteBatch sizes;
    for (const CHole* hole : grown)
    {
        Toolbox::CMemoryFile image;
        image.SetLittleEndian(IsLittleEndian());
        const int size = static_cast<int>(hole->GetReservedSize());
        if (image.WriteInt(&size))
            sizes.Put(hole->GetPayloadOffset() - 4, image.GetBuffer(), sizeof size);
    }
    return WriteBatch(sizes, "a hole size");
}

bool CModelDatabase::MergeWithNeighbours(CHole& hole)
{
    if (!hole.IsOnDisk())
        return true;
    // Whether b follows a directly and the two fit one hole.
    const auto touch = [](const CDataItem& a, const CDataItem& b)
    {
        return static_cast<const CHole&>(a).IsOnDisk() && static_cast<const CHole&>(b).IsOnDisk() &&
               a.GetPayloadOffset() + static_cast<long>(a.GetReservedSize()) + kItemHeaderSize ==
                   b.GetPayloadOffset() &&
               std::uint64_t(a.GetReservedSize()) + b.GetReservedSize() + kItemHeaderSize <=
                   static_cast<std::uint64_t>(INT_MAX);
    };
    const auto& byOffset = m_index->HolesByOffset();
    const auto at = byOffset.lower_bound(hole.GetPayloadOffset());
    CHole* first = &hole;
    if (at != byOffset.begin() && touch(*std::prev(at)->second, hole))
        first = static_cast<CHole*>(std::prev(at)->second);
    CDataItem* next = nullptr;
    for (auto after = at; after != byOffset.end() && !next; ++after)
        if (after->second != &hole && after->first > hole.GetPayloadOffset())
            next = after->second;
    std::unordered_set<const CDataItem*> absorbed;
    if (first != &hole)
    {
        first->Resize(first->GetReservedSize() + hole.GetReservedSize() + static_cast<unsigned>(kItemHeaderSize));
        absorbed.insert(&hole);
    }
    if (next != nullptr && touch(*first, *next))
    {
        first->Resize(first->GetReservedSize() + next->GetReservedSize() + static_cast<unsigned>(kItemHeaderSize));
        absorbed.insert(next);
    }
    if (absorbed.empty())
        return true;
    RemoveRecords(absorbed);
    return WriteHoleSizes({first});
}

bool CModelDatabase::GiveBackFreeEnd()
{
    if (!CanWrite())
        return true;
    // The holes that end the file, last first; one whose header the file does not hold is the end.
    std::unordered_set<const CDataItem*> trailing;
    long end = m_end;
    const auto& byOffset = m_index->HolesByOffset();
    for (auto at = byOffset.rbegin(); at != byOffset.rend(); ++at)
    {
        const auto* hole = static_cast<const CHole*>(at->second);
        if (hole->GetPayloadOffset() + static_cast<long>(hole->GetReservedSize()) != end || !hole->IsOnDisk() ||
            hole->IsDirty())
            break;
        trailing.insert(hole);
        end = hole->GetHeaderOffset();
    }
    if (trailing.empty())
        return true;
    // The count goes first: whole items past the count are still read, so the file reads the same
    // whether or not the cut follows; once cut, the count is that of the headers left.
    if (!WriteCount(m_items.size() - trailing.size()) || !FlushFile())
        return false;
    if (!Platform::TruncateOpenFile(fileno(m_file), end))
    {
        m_writeErrno = errno;
        m_lastError = "The free room at the end of the project file " + GetPath() + " could not be given back.";
        // The holes stay: the count is made theirs again.
        return WriteCount(m_items.size()) && FlushFile() && false;
    }
    RemoveRecords(trailing);
    m_end = end;
    return true;
}
