/*
 * Gives callers that do not hold the database lock single lookups that take it themselves. Results
 * are handed back as copies, so they stay usable after the lock is released, though the database
 * may have changed by then.
 */
#include "project/CDatabaseLock.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

int CModelDatabase::FindItemLocked(const std::string& name, int parent, bool onlyUnderParent)
{
    CDatabaseLock lock(*this, "CModelDatabase::FindItemLocked");
    return FindItem(name, parent, onlyUnderParent);
}

std::vector<CModelDatabase::CItemInfo> CModelDatabase::GetChildrenLocked(int id)
{
    CDatabaseLock lock(*this, "CModelDatabase::GetChildrenLocked");
    std::vector<CItemInfo> children;
    for (const int child : GetChildren(id))
    {
        const CDataItem& item = GetItem(child);
        children.push_back({item.GetId(), item.GetType(), item.GetName()});
    }
    return children;
}

CModelDatabase::CPayloadStamp CModelDatabase::GetPayloadStamp(int id)
{
    CDatabaseLock lock(*this, "CModelDatabase::GetPayloadStamp");
    const CDataItem& item = static_cast<const CModelDatabase&>(*this).GetItem(id);
    // A record with id 0 stands for no item and gives a default stamp.
    if (item.GetId() == 0)
        return {};
    return {item.GetPayloadOffset(), item.GetReservedSize(), item.GetPayloadWrites()};
}

bool CModelDatabase::TryGetItemName(int id, std::string& name)
{
    // If the lock is not obtained, name stays untouched. True means only that the lookup ran, as
    // the id is not checked.
    if (!Lock("CModelDatabase::TryGetItemName", true))
        return false;
    name = static_cast<const CModelDatabase&>(*this).GetItem(id).GetName();
    Unlock();
    return true;
}
