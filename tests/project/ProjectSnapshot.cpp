/*
 * Copies a project's items into plain values keyed by id, then judges a later copy against two
 * others. Because a snapshot holds its own strings, it can still be compared once the database is
 * closed or reopened.
 */
#include "ProjectSnapshot.h"

#include "ProjectTestSupport.h"

namespace ProjectTest
{

Snapshot TakeSnapshot(CModelDatabase& database)
{
    Snapshot snapshot;
    for (const auto& item : database.GetItems())
    {
        if (item->GetType() == CModelDatabase::kTypeHole)
            continue;
        ItemState state;
        state.type = item->GetType();
        state.name = item->GetName();
        state.parent = item->GetParent();
        state.fileName = item->GetFileName();
        // Stored data is read for these three types alone; the marker keeps other items distinct
        // from ones whose data is empty.
        const bool hasData = state.type == CModelDatabase::kTypeModel ||
                             state.type == CModelDatabase::kTypeDocument ||
                             state.type == CModelDatabase::kTypeTree;
        state.payload = hasData ? ReadPayload(database, item->GetId()) : "<none>";
        snapshot[item->GetId()] = state;
    }
    return snapshot;
}

std::string Describe(const ItemState& state)
{
    return "type " + std::to_string(state.type) + " '" + state.name + "' parent " +
           std::to_string(state.parent) + " file '" + state.fileName + "' payload of " +
           std::to_string(state.payload.size()) + " bytes";
}

// Each item is judged by itself, so a mix passes: one item may be in its old state while another
// is already in its new one. On success why is left untouched.
bool IsBeforeOrAfter(const Snapshot& before, const Snapshot& after, const Snapshot& actual, std::string& why)
{
    for (const auto& [id, state] : actual)
    {
        const auto old = before.find(id);
        const auto now = after.find(id);
        const bool matchesOld = old != before.end() && old->second == state;
        const bool matchesNew = now != after.end() && now->second == state;
        if (!matchesOld && !matchesNew)
        {
            why = "item " + std::to_string(id) + " is " + Describe(state);
            return false;
        }
    }
    for (const auto& [id, state] : before)
    {
        // An id missing from after was removed by the operation, so its absence is fine; one
        // present on both sides had no reason to go.
        if (!actual.count(id) && after.count(id))
        {
            why = "item " + std::to_string(id) + " (" + Describe(state) + ") is lost";
            return false;
        }
    }
    return true;
}

} // namespace ProjectTest
