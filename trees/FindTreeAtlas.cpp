#include "trees/FindTreeAtlas.h"

#include "trees/CEvolutionaryTree.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FileTitleKey.h"
#include "project/CMeshInterface.h"
#include "project/CTreeInterface.h"

#include <map>
#include <memory>
#include <set>

namespace
{

// The specimens a stored specimen is paired with (its own key left out): the partners of its own
// records that hold pairs, and (link) the specimen its landmarks were carried from, if another.
struct CPartners
{
    std::set<std::string> paired;
    std::string link;
};

CPartners ReadPartners(CMeshBlend::CTreeInterface& storage, const std::string& model)
{
    CPartners partners;
    const std::unique_ptr<CMeshBlend::CMeshInterface> mesh = storage.GetMesh(model);
    CLandmarkData data;
    bool newer = false;
    if (mesh == nullptr || !mesh->ReadLandmarks(data, newer))
        return partners;
    data.SetModelName(mesh->GetName());
    const std::string own = FileTitleKey(model);
    for (int c = 0; c < data.GetNumberOfCorrespondences(); ++c)
        if (data.IsOwnCorrespondence(c) && data.GetCorrespondence(c)->HasPairs())
            partners.paired.insert(FileTitleKey(data.GetCorrespondence(c)->GetNameB()));
    partners.paired.erase(own);
    const CLandmarkAtlasLink& link = data.GetAtlasLink();
    if (link.HasAtlas() && link.GetAtlasData() != nullptr)
        partners.link = FileTitleKey(link.GetAtlasData()->GetModelName());
    if (partners.link == own)
        partners.link.clear();
    return partners;
}

// Gives each stored mesh a vote per leaf of silent (keys) that its own records pair it with, itself left
// out; notes the meshes' own partner counts in hubs.
void VoteFromTheOtherSide(CMeshBlend::CTreeInterface& storage, const std::vector<std::string>& stored,
                          const std::vector<std::string>& silent, std::map<std::string, int>& votes,
                          std::map<std::string, std::size_t>& hubs)
{
    for (const std::string& name : stored)
    {
        const std::string key = FileTitleKey(name);
        const CPartners partners = ReadPartners(storage, name);
        hubs[key] = partners.paired.size();
        for (const std::string& leaf : silent)
            if (leaf != key && partners.paired.count(leaf) != 0)
                ++votes[key];
    }
}

} // namespace

std::string FindTreeAtlas(const CEvolutionaryTree& tree, const std::vector<int>& leaves)
{
    if (leaves.empty())
        return {};
    const std::string first = tree.GetModel(leaves.front());
    CMeshBlend::CTreeInterface* storage = tree.GetStorage();
    if (storage == nullptr)
        return first;
    // Votes: per specimen key, how many leaves other than it are paired with it (a carrying link counts
    // once more).
    std::map<std::string, int> votes;
    std::map<std::string, std::size_t> hubs;
    std::vector<std::string> silent;
    for (const int leaf : leaves)
    {
        const CPartners partners = ReadPartners(*storage, tree.GetModel(leaf));
        hubs[FileTitleKey(tree.GetModel(leaf))] = partners.paired.size();
        for (const std::string& key : partners.paired)
            ++votes[key];
        if (!partners.link.empty())
            ++votes[partners.link];
        if (partners.paired.empty() && partners.link.empty())
            silent.push_back(FileTitleKey(tree.GetModel(leaf)));
    }
    // Candidates in the order ties are settled: the leaves, then the other stored meshes.
    std::vector<std::string> candidates;
    for (const int leaf : leaves)
        candidates.push_back(tree.GetModel(leaf));
    std::vector<std::string> stored;
    storage->ListMeshes(stored);
    candidates.insert(candidates.end(), stored.begin(), stored.end());
    // A leaf whose own records name no specimen (a landmark file copied from a sibling holds the sibling's
    // records) is paired with the specimens whose own records name it: the other side of the pairing.
    if (!silent.empty())
        VoteFromTheOtherSide(*storage, stored, silent, votes, hubs);
    // Among equal votes the one paired with more specimens of its own (an atlas pairs many) is taken.
    std::string best = first;
    int most = 0;
    std::size_t widest = 0;
    for (const std::string& name : candidates)
    {
        const std::string key = FileTitleKey(name);
        const auto found = votes.find(key);
        if (found == votes.end() || found->second < most || storage->GetMesh(name) == nullptr)
            continue;
        if (!hubs.count(key))
            hubs[key] = ReadPartners(*storage, name).paired.size();
        if (found->second > most || hubs[key] > widest)
        {
            most = found->second;
            widest = hubs[key];
            best = name;
        }
    }
    return best;
}
