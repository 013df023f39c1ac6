#pragma once

#include <string>
#include <vector>

class CModelDatabase;

// A tree of the project whose nodes take their shapes from some of the given specimens.
struct CTreeUse
{
    int treeItem = 0;
    std::string tree;
    // (node name, model) of each node whose model is one of the specimens, in node order, and the item
    // each model named then.
    std::vector<std::pair<std::string, std::string>> nodes;
    std::vector<int> specimens;
};

// The trees of the project whose nodes' models name one of items (or an item below one of them), each
// model looked up as the tree looks it up (the first item of that name in the project). A tree that cannot
// be read is left out. In tree-item order.
std::vector<CTreeUse> FindTreesUsingSpecimens(CModelDatabase& database, const std::vector<int>& items);

// The paragraph a question or a note adds about those trees, in the words of `change` ("deleted",
// "renamed"): which tree uses which specimen for which node, that its computed shapes are dropped, and
// what the user does next. Empty when uses is empty.
std::string DescribeTreesUsingSpecimens(const std::vector<CTreeUse>& uses, const std::string& change);

// Drops the edge blobs of each tree of uses one of whose nodes' models no longer names the item it named
// (deleted, renamed, or another item of that name now found first), or of every tree of uses when
// overwritten (the specimens' scans were rewritten in place): its shapes were computed from another scan,
// and are dropped as after an edit of its ages or models. Answers whether any tree lost its blobs.
bool DropBlobsOfTrees(CModelDatabase& database, const std::vector<CTreeUse>& uses, bool overwritten);

// Before the mesh of the model item is overwritten in place: the paragraph the question adds about the
// trees using it, whose computed shapes the overwrite would drop; empty when no tree uses the model.
std::string DescribeTreesUsingOverwrittenMesh(CModelDatabase& database, int model);

// After the mesh of the model item was overwritten in place: drops the blobs of the trees using it
// (DropBlobsOfTrees) and answers the paragraph that says so and what the user does next; empty when no
// tree uses the model.
std::string DropBlobsOfTreesUsingOverwrittenMesh(CModelDatabase& database, int model);
