#pragma once

#include <string>

namespace CMeshBlend
{
class CTreeInterface;
}

// Reads the tree that storage keeps (ReadStoredTree) and tells the user what the reading says of the tree
// named `what` (DescribeTreeRead): an error box when it cannot be read, a warning box when it was read but
// not all of it was taken, nothing when it was read whole. Every command that opens a tree asks here first.
// Returns whether the tree was read.
bool CheckStoredTree(CMeshBlend::CTreeInterface& storage, const std::string& what);
