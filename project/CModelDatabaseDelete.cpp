// Deleting items: their rooms become holes, the holes that touch merge, and the headers are written back.
//
// A delete of thousands of items gathers its writes: each item's records are replaced by holes in the
// list at once (so that the list is whole whenever the caller is asked whether to go on), while the hole
// headers and the zero bytes over the freed rooms wait in a batch. The batch writes the headers in the
// order the holes were made - an item's descendants before the item, as a delete of one item writes them -
// and then the zero fill, joined into few large writes. A batch is written once it holds some megabytes
// of zero fill and when the delete ends; the holes then move to the end of the list, where the list keeps
// the records made last.

#include "project/CModelDatabase.h"

#include "project/CDatabaseLock.h"
#include "project/CFileWriteBatch.h"
#include "project/CModelDatabaseIndex.h"

#include "toolbox/CMemoryFile.h"

namespace
{
// Zero fill gathered before a batch is written in the middle of a delete, and holes gathered at most.
constexpr long long kBatchZeroBytes = 8LL << 20;
constexpr std::size_t kBatchHoles = 50000;
} // namespace

struct CModelDatabase::CPendingHoles
{
    CFileWriteBatch writes;
    // The holes whose writes are in the batch, and the records they replaced, in the order made.
    std::vector<CHole*> unwritten;
    std::vector<std::unique_ptr<CDataItem>> replaced;
    // Every hole made by this delete whose writes reached the file, in the order made.
    std::vector<CDataItem*> made;
    // Whether the file came back to how it was after the batch that failed.
    bool rolledBack = false;
};

bool CModelDatabase::DeleteItem(int id)
{
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::DeleteItem");
    return DeleteUnlocked(id) && UpdateFileUnlocked();
}

bool CModelDatabase::DeleteItems(const std::vector<int>& ids,
                                 const std::function<bool(int done, int total)>& keepGoing, int& done)
{
    done = 0;
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::DeleteItems");
    const bool ok = DeleteListed(ids, keepGoing, done);
    return UpdateFileUnlocked() && ok;
}

bool CModelDatabase::DeleteUnlocked(int id)
{
    int done = 0;
    return id == 0 || DeleteListed({id}, {}, done);
}

bool CModelDatabase::DeleteListed(const std::vector<int>& ids, const KeepDeleting& keepGoing, int& done)
{
    done = 0;
    if (GetAccess() == kAccessClosed)
        return false;
    const int total = static_cast<int>(ids.size());
    CPendingHoles pending;
    // The ids dealt with by the batches written so far: a batch that fails takes back the items it holds,
    // and the delete stops after them.
    int written = 0;
    bool ok = true;
    for (int at = 0; ok && at < total; ++at)
    {
        if (keepGoing && !keepGoing(at, total))
            break;
        const int id = ids[static_cast<std::size_t>(at)];
        done = at + 1;
        if (id == 0 || GetItem(id).GetId() == 0)
            continue;
        std::vector<int> doomed = CollectDeepestFirst(id);
        doomed.push_back(id);
        ok = TurnIntoHoles(doomed, pending);
        if (ok && (pending.writes.ZeroBytes() >= kBatchZeroBytes || pending.unwritten.size() >= kBatchHoles))
            ok = WritePendingHoles(pending);
        if (ok && pending.unwritten.empty())
            written = done;
    }
    ok = ok && WritePendingHoles(pending);
    if (ok)
        written = done;
    else
        TakeBackPendingHoles(pending);
    done = written;
    MoveRecordsToEnd(pending.made);
    return MergeHoles() && ok;
}

bool CModelDatabase::TurnIntoHoles(const std::vector<int>& ids, CPendingHoles& pending)
{
    for (const int id : ids)
    {
        const auto found = m_byId.find(id);
        const std::size_t slot = found == m_byId.end() ? m_items.size() : SlotOfRecord(*found->second);
        if (slot == m_items.size())
            continue;
        const CDataItem& item = *found->second;
        // The item's id vanishes with it; should no new id be left, its room keeps that id as a hole.
        int holeId = NextId();
        if (holeId == 0)
            holeId = item.GetId();
        auto hole = std::make_unique<CHole>(holeId, item.GetReservedSize());
        hole->SetPayloadOffset(item.GetPayloadOffset());
        hole->SetDirty(true);
        Toolbox::CMemoryFile header;
        if (!hole->MakeHeaderImage(header, IsLittleEndian()))
        {
            m_lastError = "The header of a deleted item could not be made.";
            return false;
        }
        pending.writes.Put(hole->GetHeaderOffset(), header.GetBuffer(),
                           static_cast<std::size_t>(kItemHeaderSize));
        pending.writes.Zero(hole->GetPayloadOffset(), static_cast<long>(hole->GetReservedSize()));
        CHole* placed = hole.get();
        pending.replaced.push_back(ReplaceRecordAt(slot, std::move(hole)));
        pending.unwritten.push_back(placed);
    }
    return true;
}

bool CModelDatabase::WritePendingHoles(CPendingHoles& pending)
{
    if (pending.unwritten.empty())
        return true;
    // A batch is all or nothing: should a write fail (a full disk), what the batch wrote is put back.
    CUndoScope undo(*this, false);
    if (!WriteBatch(pending.writes, "deleted items"))
    {
        pending.rolledBack = undo.RollBack();
        return false;
    }
    undo.Keep();
    for (CHole* hole : pending.unwritten)
    {
        hole->SetDirty(false);
        hole->SetOnDisk(true);
    }
    pending.made.insert(pending.made.end(), pending.unwritten.begin(), pending.unwritten.end());
    pending.writes.Clear();
    pending.unwritten.clear();
    pending.replaced.clear();
    return true;
}

void CModelDatabase::TakeBackPendingHoles(CPendingHoles& pending)
{
    // The items come back in their places, latest first. Should the file not have come back to how it was
    // (or another operation's undo take it back later), their headers are marked to be written again, so
    // that the file holds the items as the list does.
    for (std::size_t i = pending.unwritten.size(); i-- > 0;)
    {
        const std::size_t slot = SlotOfRecord(*pending.unwritten[i]);
        if (slot == m_items.size())
            continue;
        std::unique_ptr<CDataItem> item = std::move(pending.replaced[i]);
        if (!pending.rolledBack)
            item->SetDirty(true);
        ReplaceRecordAt(slot, std::move(item));
    }
    pending.writes.Clear();
    pending.unwritten.clear();
    pending.replaced.clear();
}
