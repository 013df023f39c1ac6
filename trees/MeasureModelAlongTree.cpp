/*
 * Measures, edge by edge, how far a specimen's landmarks lie from the shapes the tree passes
 * through. The model's points are loaded once with their landmark indices; for each edge the two
 * end shapes are read, cut down to those indices, blended at evenly spaced positions, superimposed
 * and measured. Without a model the two ends are compared with each other. One list is appended
 * per edge in the loader's order, so an edge's place in results is its index until a failure ends
 * the run.
 */
#include "trees/MeasureModelAlongTree.h"

#include "trees/CEvolutionaryTree.h"
#include "trees/CTreeLoadingInterface.h"
#include "trees/FindTreeAtlas.h"
#include "trees/TreeInterpolation.h"

#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "project/CMeshData.h"
#include "project/CMeshInterface.h"
#include "project/CMeshList.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/EqualNoCase.h"

#include <limits>

namespace
{

// The model's present landmark points in atlas order, with their indices.
bool LoadModelPoints(const CEvolutionaryTree& tree, const std::string& model,
                     const CAlignmentOptions& options, CSimplePointSet& points, std::vector<int>& indices,
                     std::string& error)
{
    // Relies on the tree having a storage, which MeasureModelAlongTree has checked before it
    // calls.
    std::vector<int> leaves;
    tree.CollectLeavesWithModels(leaves);
    if (leaves.empty())
    {
        error = "The tree has no leaf with a mesh to compare with.";
        return false;
    }
    // Paired through the atlas of the blobs' landmarks, so that its rows are theirs.
    CMeshBlend::CMeshList list;
    for (const std::string& name : {FindTreeAtlas(tree, leaves), model})
    {
        std::unique_ptr<CMeshBlend::CMeshInterface> mesh = tree.GetStorage()->GetMesh(name);
        if (mesh == nullptr)
        {
            error = "The model \"" + name + "\" is not stored.";
            return false;
        }
        // The list takes the mesh over here, so the early returns below need no clean-up.
        list.Add(mesh.release());
    }
    std::vector<CMeshBlend::CMeshData> specimens;
    CLandmarkPointSets sets;
    CSimplePointSet all;
    if (!LoadLandmarkPointSets(list, CProgressManager(), false, specimens, sets, false, all, options))
    {
        error = "The landmarks of \"" + model + "\" could not be matched to those of the tree.";
        return false;
    }
    points.Clear();
    indices.clear();
    // Missing points are dropped, but indices keeps each remaining point's place in the full list.
    // With point 2 of 0 to 3 missing, indices is 0, 1, 3, and PickPoints takes the same three rows
    // from the edge's ends, so that row n means the same landmark in both sets.
    for (int i = 0; i < all.GetCount(); ++i)
        if (!all.IsMissing(i))
        {
            points.AddPoint(*all.GetPoint(i), false, all.GetFlag(i));
            indices.push_back(i);
        }
    return true;
}

// Reads the first and last step of an edge's blob; a blob of one step gives the same shape twice.
// A null entry counts as no steps and fails. The equal counts demanded here let PickPoints check
// its indices against one end only. Centre, scale and corners are read because ReadInfo fills
// them, and are then dropped.
bool ReadEnds(const CTreeLoadingInterface::CBlobEntry* entry, CSimplePointSet& from, CSimplePointSet& to)
{
    const int steps = entry != nullptr ? entry->GetStepCount() : 0;
    std::array<float, 3> centre{};
    float scale = 0;
    std::array<int, 4> corners{};
    return steps >= 1 && entry->blob->ReadInfo(0, from, centre, scale, corners) &&
           entry->blob->ReadInfo(steps - 1, to, centre, scale, corners) && from.GetCount() == to.GetCount();
}

// F and T: the end points at the model's indices; false when an index lies outside the ends.
bool PickPoints(const CSimplePointSet& from, const CSimplePointSet& to, const std::vector<int>& indices,
                CSimplePointSet& f, CSimplePointSet& t)
{
    f.Clear();
    t.Clear();
    for (const int i : indices)
    {
        if (i >= from.GetCount())
            return false;
        // The missing flag is carried over, so a landmark absent from an end keeps its row and the
        // rows stay level with the model's.
        f.AddPoint(*from.GetPoint(i), from.IsMissing(i), from.GetFlag(i));
        t.AddPoint(*to.GetPoint(i), to.IsMissing(i), to.GetFlag(i));
    }
    return true;
}

} // namespace

bool MeasureModelAlongTree(const CEvolutionaryTree& tree, const CTreeLoadingInterface& loader,
                           const std::string& model, unsigned samples, const CAlignmentOptions& options,
                           CComparisonResults& results, float& shortest, std::string& error)
{
    results.clear();
    error.clear();
    // Stays at the largest float when the loader has no edges.
    shortest = std::numeric_limits<float>::max();
    // Samples of 0 or 1 select the comparison of each edge's own ends; the model's name is then
    // not looked at.
    const bool withModel = samples > 1;
    if (withModel && EqualNoCase(model, CEvolutionaryTree::kNoModel))
    {
        error = "Choose a file to compare";
        return false;
    }
    if (tree.GetStorage() == nullptr)
    {
        error = "The tree is not stored.";
        return false;
    }
    CSimplePointSet modelPoints;
    std::vector<int> indices;
    if (withModel && !LoadModelPoints(tree, model, options, modelPoints, indices, error))
        return false;
    const float delta = withModel ? 1.0f / float(samples) : 0.0f;
    for (int k = 0; k < loader.GetEdgeCount(); ++k)
    {
        const CTreeLoadingInterface::CEdge& edge = loader.GetEdges()[static_cast<std::size_t>(k)];
        const float length = tree.GetDepth(edge.to) - tree.GetDepth(edge.from);
        // Taken before the leaf test below, so edges that give only missing samples count towards
        // the shortest length too.
        shortest = std::min(shortest, length);
        std::vector<CComparisonSample> list;
        if (tree.GetChildCount(edge.to) == 0 &&
            EqualNoCase(tree.GetModel(edge.to), CEvolutionaryTree::kNoModel))
        {
            // The list is as long as a measured edge's would be (at least one entry), with -1 for
            // value and length and the missing mark set, so that readers can skip it.
            list.assign(std::max(1u, samples), CComparisonSample{k, edge.from, edge.to, -1, -1, true});
            results.push_back(std::move(list));
            continue;
        }
        CSimplePointSet from, to, f, t;
        if (!ReadEnds(loader.FindBlob(edge.blobName), from, to))
        {
            error = "Couldn't load mesh";
            return false;
        }
        if (!withModel)
        {
            // The fit comes first, so that the sum measures a difference in shape and not in
            // placement.
            SuperimposePointSets(from, to);
            float value = 0;
            SumSquaredDistances(from, to, value);
            list.push_back(CComparisonSample{k, edge.from, edge.to, value, length, false});
            results.push_back(std::move(list));
            continue;
        }
        if (!PickPoints(from, to, indices, f, t))
        {
            error = "The landmarks of the tree do not match those of \"" + model + "\".";
            return false;
        }
        // With 4 samples the positions are 0, 0.25, 0.5 and 0.75: the parent's end is measured,
        // the child's end itself is not.
        float at = 0;
        for (unsigned s = 0; s < samples; ++s, at += delta)
        {
            CSimplePointSet blend;
            BlendMeshPair(at, f, t, blend);
            SuperimposePointSets(modelPoints, blend);
            float value = 0;
            SumSquaredDistances(modelPoints, blend, value);
            list.push_back(CComparisonSample{k, edge.from, edge.to, value, length, false});
        }
        results.push_back(std::move(list));
    }
    return true;
}
