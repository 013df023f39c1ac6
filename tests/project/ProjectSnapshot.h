#pragma once

// What a project holds, item by item, for comparing a project before and after an operation.

#include "project/CModelDatabase.h"

#include <map>
#include <string>

namespace ProjectTest
{

struct ItemState
{
    int type = 0;
    std::string name;
    int parent = 0;
    std::string fileName;
    std::string payload; // "<none>" for items without stored data, "<unreadable>" when it fails to read

    bool operator==(const ItemState& other) const = default;
};

// Every item but the holes, by id.
using Snapshot = std::map<int, ItemState>;

Snapshot TakeSnapshot(CModelDatabase& database);

// Describes an item state for messages.
std::string Describe(const ItemState& state);

// True when every item of actual is in the state it had before or the state it has after the operation,
// and every item of before and after that is missing from actual is missing from one of them.
// Out: why - the first item that fits neither.
bool IsBeforeOrAfter(const Snapshot& before, const Snapshot& after, const Snapshot& actual, std::string& why);

} // namespace ProjectTest
