// Giving the free room inside the project file back: when holes are most of the file, the items behind
// the first holes move into them, so that the free room ends the file and is cut off.

#include "project/CModelDatabase.h"

#include "project/CModelDatabaseIndex.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

// The file is compacted when its holes hold more than this share of it.
constexpr double kMostlyFree = 0.5;

} // namespace

bool CModelDatabase::IsMostlyFree() const
{
    std::uint64_t free = 0;
    for (const auto& [order, hole] : m_index->Holes())
        free += hole->GetReservedSize() + static_cast<std::uint64_t>(kItemHeaderSize);
    return static_cast<double>(free) > kMostlyFree * static_cast<double>(m_end);
}

bool CModelDatabase::GiveBackFreeRoom()
{
    if (!CanWrite() || !IsMostlyFree())
        return GiveBackFreeEnd();
    std::vector<CDataItem*> items; // other than holes, the last in the file first
    for (const auto& item : m_items)
        if (item->GetType() != kTypeHole)
            items.push_back(item.get());
    std::sort(items.begin(), items.end(),
              [](const CDataItem* a, const CDataItem* b)
              { return a->GetPayloadOffset() > b->GetPayloadOffset(); });
    // Each move is the crash-safe move of a rewritten item (MoveItem): the copy goes into the hole, one
    // header write makes it the item, and only then does the old room become a hole. The payload moves
    // as its room holds it, unread.
    std::vector<unsigned char> room;
    for (CDataItem* item : items)
    {
        const unsigned size = item->GetReservedSize();
        if (!FindRoom(size, item->GetHeaderOffset()).hole)
            break;
        room.resize(size);
        const long position = Tell();
        const bool read =
            Seek(item->GetPayloadOffset(), kSeekSet) && (size == 0 || ReadUCharArray(room.data(), size));
        if (!read)
        {
            Seek(position, kSeekSet);
            m_lastError = "The project file " + GetPath() + " could not be read to give its free room back.";
            return false;
        }
        const bool moved = MoveItem(*item, room.data(), size, size, item->GetHeaderOffset());
        Seek(position, kSeekSet);
        if (!moved)
            return false;
    }
    // The holes the moves left are written back clean before the free end is cut.
    return UpdateFileUnlocked() && GiveBackFreeEnd();
}
