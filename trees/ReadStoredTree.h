#pragma once

#include <string>

class CEvolutionaryTree;
namespace CMeshBlend
{
class CTreeInterface;
}

// Reads the tree text that storage keeps into tree, which then holds a clone of storage. Every place that
// opens a tree (a ".tree" file, a project's tree item, the tree processor) reads through here, so that each
// says the same of the same text.
// Out: tree - the stored tree; empty (with the storage) when it cannot be read.
//      error - why it cannot be read (false); emptied otherwise.
//      note - when the tree was read but not all of it was taken (CEvolutionaryTree::ReadFile), what the
//      user should know; emptied otherwise.
// Returns false when the storage holds no tree text or the text is no tree.
bool ReadStoredTree(CMeshBlend::CTreeInterface& storage, CEvolutionaryTree& tree, std::string& error,
                    std::string& note);

// The words for the user after reading the tree named `what` ("the tree file /data/exp.tree", "the tree
// \"Evolutionary Tree 1\""): that it could not be opened and why, or that it was opened but not whole and
// what was left; empty when it was read whole.
std::string DescribeTreeRead(const std::string& what, bool read, const std::string& error,
                             const std::string& note);
