/*
 * Reports which trees in a freshly written project copy lack specimens they need for computing
 * their shapes. The run's jobs give the set of copied items; each tree among them is read from the
 * project's own storage, not from the copy. FindLacking compares the models of its leaves and its
 * atlas with that set, and Describe words the result, which also depends on whether edge blobs are
 * stored. Trees that lack nothing add no text.
 */
#include "trees/DescribeTreesInProjectCopy.h"

#include "trees/CEvolutionaryTree.h"
#include "trees/EdgeBlobsComputed.h"
#include "trees/FindTreeAtlas.h"
#include "trees/ReadStoredTree.h"

#include "project/CExportParameters.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/CTreeInDatabase.h"
#include "project/ListNames.h"

#include <algorithm>
#include <set>

namespace
{

constexpr std::size_t kNamed = 5;

// What one copied tree lacks: the models of its leaves, each once in leaf order, and the atlas its leaves
// are paired with (empty when the copy holds it or it is one of the leaves).
struct CLackingSpecimens
{
    // Distinct models, so the count in the message is of specimens and not of leaves: two leaves
    // sharing one missing model count once.
    std::vector<std::string> leaves;
    std::string atlas;
};

// Whether the copy holds the specimen the project finds under name (the copy finds it under that name).
bool IsCopied(const CModelDatabase& database, const std::set<int>& copied, const std::string& name)
{
    // An item number of 0 is taken as not found, so a name the project does not know counts as not
    // copied.
    const int item = database.FindItem(name, 0, false);
    return item != 0 && copied.count(item) != 0;
}

CLackingSpecimens FindLacking(const CModelDatabase& database, const CEvolutionaryTree& tree,
                              const std::set<int>& copied)
{
    CLackingSpecimens lacking;
    std::vector<int> leaves;
    tree.CollectLeavesWithModels(leaves);
    std::set<std::string> models;
    for (const int leaf : leaves)
    {
        const std::string model = tree.GetModel(leaf);
        // Every leaf model is recorded, copied or not, so that an atlas which is also a leaf's
        // model is not reported a second time below.
        models.insert(model);
        // The linear search keeps the names in leaf order, which a set would lose.
        if (!IsCopied(database, copied, model) &&
            std::find(lacking.leaves.begin(), lacking.leaves.end(), model) == lacking.leaves.end())
            lacking.leaves.push_back(model);
    }
    const std::string atlas = FindTreeAtlas(tree, leaves);
    if (!atlas.empty() && models.count(atlas) == 0 && !IsCopied(database, copied, atlas))
        lacking.atlas = atlas;
    return lacking;
}

std::string Describe(const std::string& name, bool hasShapes, const CLackingSpecimens& lacking)
{
    std::string words =
        "The copy holds the tree \"" + name + "\"" + (hasShapes ? " with its computed shapes" : "");
    if (!lacking.leaves.empty())
    {
        const std::size_t n = lacking.leaves.size();
        words += " but not " +
                 std::string(n == 1 ? "the specimen" : "the " + std::to_string(n) + " specimens") +
                 " its leaves take their shapes from: " + ListNames(lacking.leaves, kNamed);
    }
    // The joining word depends on whether specimens were named before: "but not the 2 specimens
    // ..., nor the atlas ..." or just "but not the atlas ...".
    if (!lacking.atlas.empty())
        words += std::string(lacking.leaves.empty() ? " but not" : ", nor") + " the atlas \"" +
                 lacking.atlas + "\" its leaves are paired with";
    // The atlas counts as one specimen here: one missing leaf model alone gives "that specimen",
    // one together with the atlas makes 2 and gives "those specimens".
    return words +
           (hasShapes ? ". It plays those shapes back, but cannot compute them again (ComputeBlob)"
                      : ". ComputeBlob cannot compute its shapes there") +
           " unless the copy is made with " +
           (lacking.leaves.size() + (lacking.atlas.empty() ? 0 : 1) == 1 ? "that specimen"
                                                                         : "those specimens") +
           " too.";
}

} // namespace

std::string DescribeTreesInProjectCopy(const CExportParameters& parameters)
{
    const bool written =
        std::any_of(parameters.written.begin(), parameters.written.end(),
                    [](const auto& file) { return file.first == CExportParameters::kProjectCopy; });
    // A stopped run, or one that lists no written project copy, gives no text, even if copy jobs
    // were planned.
    if (parameters.database == nullptr || parameters.stopped || !written)
        return {};
    CModelDatabase& database = *parameters.database;
    // A set, so an item queued twice is described once; paragraphs follow ascending item numbers.
    std::set<int> copied;
    for (const auto& [format, item] : parameters.jobs)
        if (format == CExportParameters::kProjectCopy)
            copied.insert(item);
    std::string words;
    for (const int item : copied)
    {
        if (database.GetItem(item).GetType() != CModelDatabase::kTypeTree)
            continue;
        auto storage = CMeshBlend::CTreeInDatabase::Create(item, &database);
        CEvolutionaryTree tree;
        std::string error, note;
        // A tree that cannot be read is passed over, and its error text is dropped.
        if (!ReadStoredTree(*storage, tree, error, note))
            continue;
        const CLackingSpecimens lacking = FindLacking(database, tree, copied);
        if (lacking.leaves.empty() && lacking.atlas.empty())
            continue;
        words += (words.empty() ? "" : "\r\n\r\n") +
                 Describe(database.GetItem(item).GetName(), HasEdgeBlobs(*storage, tree), lacking);
    }
    return words;
}
