/*
 * Finds the stored trees whose nodes name given specimens, words the warning about them and drops
 * their computed blobs. Control runs in two stages: FindTreesUsingSpecimens records which item
 * each node's model name leads to, and DropBlobsOfTrees later looks the names up again and
 * compares. The search therefore has to run before the specimens are deleted or renamed, and the
 * drop after it. For a mesh overwritten in place the names still lead to the same items, so that
 * case passes a flag instead of relying on the comparison.
 */
#include "trees/TreesUsingSpecimens.h"

#include "toolbox/ListedInWords.h"
#include "trees/CEvolutionaryTree.h"
#include "trees/ReadStoredTree.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/CTreeInDatabase.h"

#include <algorithm>
#include <set>

namespace
{

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The nodes of tree whose models are among the specimens.
void CollectUses(const CModelDatabase& database, const CEvolutionaryTree& tree,
                 const std::set<int>& specimens, CTreeUse& use)
{
    for (const CEvolutionaryTree::CNode& node : tree.GetNodes())
    {
        if (node.model == CEvolutionaryTree::kNoModel)
            continue;
        // Looks the name up with the same arguments as DropBlobsOfTrees; if the two differed,
        // unchanged trees could seem changed.
        const int item = database.FindItem(node.model, 0, false);
        if (specimens.count(item) != 0)
        {
            // nodes and specimens grow together, because DropBlobsOfTrees pairs them by index.
            use.nodes.emplace_back(node.name, node.model);
            use.specimens.push_back(item);
        }
    }
}

} // namespace

std::vector<CTreeUse> FindTreesUsingSpecimens(CModelDatabase& database, const std::vector<int>& items)
{
    std::set<int> specimens;
    for (const int item : items)
    {
        // The list starts with the item itself, so a model given directly is considered as well as
        // what lies below a group.
        std::vector<int> below{item};
        database.GetDescendants(item, below);
        for (const int id : below)
        {
            const int type = database.GetItem(id).GetType();
            // Other item types are passed over, since only models and point sets count as
            // specimens here. The set also absorbs an item reached twice, as when both a group and
            // its child are given.
            if (type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints)
                specimens.insert(id);
        }
    }
    std::vector<CTreeUse> uses;
    // With no specimen among the items, no stored tree needs to be read.
    if (specimens.empty())
        return uses;
    for (const auto& item : database.GetItems())
    {
        if (!item || item->GetType() != CModelDatabase::kTypeTree)
            continue;
        auto storage = CMeshBlend::CTreeInDatabase::Create(item->GetId(), &database);
        CEvolutionaryTree tree;
        std::string error, note;
        if (!ReadStoredTree(*storage, tree, error, note))
            continue;
        CTreeUse use;
        use.treeItem = item->GetId();
        use.tree = item->GetName();
        CollectUses(database, tree, specimens, use);
        if (!use.nodes.empty())
            uses.push_back(use);
    }
    return uses;
}

namespace
{

// The paragraph about uses: which tree uses which specimen for which node, that once change its computed
// shapes are dropped, then next (what the user does then).
std::string DescribeUses(const std::vector<CTreeUse>& uses, const std::string& change,
                         const std::string& next)
{
    std::string words;
    for (const CTreeUse& use : uses)
    {
        std::vector<std::string> named;
        for (const auto& [node, specimen] : use.nodes)
            named.push_back(Quoted(specimen) + " for the node " + Quoted(node));
        const std::string nodes = ListedInWords(named);
        // One tree with one node reads: The tree "T" uses "skull" for the node "A": once it is
        // deleted, the tree's computed shapes are dropped, followed by next. Further trees start
        // on a new line.
        words += (words.empty() ? "" : "\n") + std::string("The tree ") + Quoted(use.tree) + " uses " +
                 nodes + ": once " + (use.nodes.size() == 1 ? "it is " : "they are ") + change +
                 ", the tree's computed shapes are dropped, " + next;
    }
    return words;
}

} // namespace

std::string DescribeTreesUsingSpecimens(const std::vector<CTreeUse>& uses, const std::string& change)
{
    return DescribeUses(uses, change, "and its nodes need a model again before ComputeBlob.");
}

bool DropBlobsOfTrees(CModelDatabase& database, const std::vector<CTreeUse>& uses, bool overwritten)
{
    bool dropped = false;
    for (const CTreeUse& use : uses)
    {
        // An overwrite counts as a change at once, which skips the lookups; otherwise the loop
        // ends at the first name that leads to a different item.
        bool changed = overwritten;
        for (std::size_t k = 0; k < use.nodes.size() && !changed; ++k)
            changed = database.FindItem(use.nodes[k].second, 0, false) != use.specimens[k];
        // The tree itself may have gone since the search, so its item must still be of the tree
        // type before its storage is opened.
        if (!changed || database.GetItem(use.treeItem).GetType() != CModelDatabase::kTypeTree)
            continue;
        auto storage = CMeshBlend::CTreeInDatabase::Create(use.treeItem, &database);
        // Whether blobs exist has to be asked before ClearBlobs removes them. Once one tree has
        // answered yes the question is skipped for the rest, but their blobs are still cleared.
        dropped = dropped || storage->GetBlobKind() != 0 || storage->HasBlob("FullTree.blob");
        storage->ClearBlobs();
    }
    return dropped;
}

namespace
{

std::string DescribeOverwrite(const std::vector<CTreeUse>& uses)
{
    return DescribeUses(uses, "overwritten", "and ComputeBlob computes them again from the new mesh.");
}

} // namespace

std::string DescribeTreesUsingOverwrittenMesh(CModelDatabase& database, int model)
{
    return DescribeOverwrite(FindTreesUsingSpecimens(database, {model}));
}

std::string DropBlobsOfTreesUsingOverwrittenMesh(CModelDatabase& database, int model)
{
    // The same list serves the drop and the message, so the text names the trees that were
    // handled.
    const std::vector<CTreeUse> uses = FindTreesUsingSpecimens(database, {model});
    DropBlobsOfTrees(database, uses, true);
    return DescribeOverwrite(uses);
}
