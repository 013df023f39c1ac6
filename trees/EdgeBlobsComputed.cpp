#include "trees/EdgeBlobsComputed.h"

#include "trees/CEvolutionaryTree.h"

#include "project/CTreeInterface.h"

bool HasEdgeBlobs(CMeshBlend::CTreeInterface& storage, const CEvolutionaryTree& tree)
{
    // A run writes the blob of the whole tree with the edges' blobs; a tree folder made elsewhere may hold
    // the edges' only. One edge stands for all: edits drop every blob at once.
    if (storage.HasBlob("FullTree.blob"))
        return true;
    if (tree.GetNodeCount() == 0 || tree.GetChildCount(0) == 0)
        return false;
    return storage.HasBlob("From0To" + std::to_string(tree.GetChild(0, 0)) + ".blob");
}
