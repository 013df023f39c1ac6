// The morph sequence of every edge of a tree: ancestors are weighted blends of the leaves with meshes, and
// each edge's blob runs from its parent's blend to its child's.

#include "trees/CEvolutionaryTree.h"
#include "trees/CEdgeBlobOptions.h"
#include "trees/DescribeShapelessNodes.h"
#include "trees/DescribeUnequalScans.h"
#include "trees/DescribeUnmatchedTriangles.h"
#include "trees/DescribeWeightlessTree.h"
#include "trees/FindTreeAtlas.h"
#include "trees/TreeWeights.h"

#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "project/CBlobInterface.h"
#include "project/CMeshData.h"
#include "project/CMeshInterface.h"
#include "project/CMeshList.h"
#include "project/CTreeInterface.h"
#include "toolbox/CProgressManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// The weights of the specimens in mesh-list order: an atlas outside the leaves leads with weight 0.
std::vector<float> ListWeights(const std::vector<double>& leafWeights, bool atlasOutside)
{
    std::vector<float> weights;
    if (atlasOutside)
        weights.push_back(0);
    weights.insert(weights.end(), leafWeights.begin(), leafWeights.end());
    return weights;
}

std::string Format(const char* format, const std::string& a, const std::string& b)
{
    char text[512];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

// True when the weights blend the specimens whole: they sum to 1.
bool IsWholeBlend(const std::vector<double>& weights)
{
    double sum = 0;
    for (const double w : weights)
        sum += w;
    return std::abs(sum - 1.0) < 1e-6;
}

// A model the loaders' messages name on a line of its own (their lists of specimens), as stored or
// without its extension.
bool IsNamedIn(const std::string& messages, const std::string& model)
{
    const std::string title = model.substr(0, model.rfind('.'));
    for (const std::string& name : {model, title})
        for (const std::string& line : {"\t" + name + "\r", "\t" + name + "\n"})
            if (!name.empty() && messages.find(line) != std::string::npos)
                return true;
    return false;
}

// "Edges computed: 2 of 5; not computed: 3."
std::string DescribeComputedEdges(int computed, int edges)
{
    char text[128];
    std::snprintf(text, sizeof text, "Edges computed: %d of %d; not computed: %d.", computed, edges,
                  edges - computed);
    return text;
}

// A run refused before any edge: the reason, then that nothing was written, on the error and the detail
// line (which may still show the end of an earlier run).
bool RefuseRun(const CEdgeBlobOptions& options, std::string& error, const std::string& reason)
{
    error = reason + " No blob was written; the tree's blobs were left as they were.";
    options.detail.SetText("No blob was written.");
    return false;
}

} // namespace

int CEvolutionaryTree::GetEdgeSteps(float stepsPerUnit, float branchLength)
{
    // Compared as floats first: a non-finite or huge product never reaches the integer conversion.
    const float steps = stepsPerUnit * branchLength + 0.5f;
    if (!(steps >= 2.0f))
        return 2;
    return steps >= float(kMaxEdgeSteps) ? kMaxEdgeSteps : static_cast<int>(steps);
}

bool CEvolutionaryTree::ComputeEdgeBlobs(const CEdgeBlobOptions& options, std::string& error)
{
    error.clear();
    if (m_storage == nullptr)
        return RefuseRun(options, error, "The tree is not stored, so its blobs cannot be computed.");
    // Every node must have a shape the weights can give: a leaf without a model would be blended from
    // zero weights and a node with children from its leaves rather than its own model.
    if (const std::string shapeless = DescribeShapelessNodes(*this); !shapeless.empty())
        return RefuseRun(options, error, shapeless);
    std::vector<int> leaves, ancestors;
    CollectLeavesWithModels(leaves);
    CollectAncestorsWithoutModels(ancestors);
    // The landmarks are paired through the first specimen of the list: the atlas the leaves are paired
    // with. A leaf that is the atlas moves to the front; an atlas elsewhere (the root's model, say) leads
    // the list with weight 0, so that it pairs the leaves without entering any shape.
    const std::string atlas = FindTreeAtlas(*this, leaves);
    const auto atlasLeaf =
        std::find_if(leaves.begin(), leaves.end(), [&](int leaf) { return GetModel(leaf) == atlas; });
    const bool atlasOutside = !leaves.empty() && atlasLeaf == leaves.end();
    if (atlasLeaf != leaves.end())
        std::rotate(leaves.begin(), atlasLeaf, atlasLeaf + 1);
    std::vector<double> rootWeights;
    MathMatrixBase<double> ancestorWeights;
    if (!ComputeTreeWeights(*this, leaves, ancestors, rootWeights, ancestorWeights))
        return RefuseRun(options, error, DescribeWeightlessTree(*this, leaves));
    CMeshBlend::CMeshList meshes;
    if (atlasOutside)
    {
        std::unique_ptr<CMeshBlend::CMeshInterface> mesh = m_storage->GetMesh(atlas);
        if (mesh == nullptr)
            return RefuseRun(options, error, "The mesh of the atlas \"" + atlas + "\" is not stored.");
        meshes.Add(mesh.release());
    }
    for (const int leaf : leaves)
    {
        std::unique_ptr<CMeshBlend::CMeshInterface> mesh = m_storage->GetMesh(GetModel(leaf));
        if (mesh == nullptr)
            return RefuseRun(
                options, error,
                Format("The mesh \"%s\" of the leaf \"%s\" is not stored.", GetModel(leaf), GetName(leaf)));
        meshes.Add(mesh.release());
    }
    // The new blobs are written beside the old ones, which are replaced only when every edge succeeded.
    std::vector<std::string> staged;
    if (ComputeEdges(options, meshes, leaves, ancestors, rootWeights, ancestorWeights, atlasOutside, staged,
                     error))
    {
        if (m_storage->CommitStagedBlobs(staged))
            return true;
        error = "The new blobs of the tree could not replace the old ones.";
        return false;
    }
    for (const std::string& name : staged)
        m_storage->DeleteBlob(name);
    return false;
}

bool CEvolutionaryTree::ComputeEdges(const CEdgeBlobOptions& options, const CMeshBlend::CMeshList& meshes,
                                     const std::vector<int>& leaves, const std::vector<int>& ancestors,
                                     const std::vector<double>& rootWeights,
                                     const MathMatrixBase<double>& ancestorWeights, bool atlasOutside,
                                     std::vector<std::string>& staged, std::string& error)
{
    const auto stage = [&](const std::string& name)
    {
        staged.push_back(CMeshBlend::CTreeInterface::kStagedPrefix + name);
        return m_storage->GetBlob(staged.back());
    };
    bool go = options.overall.SetText("Computing blobs for each tree edge...");
    int total = 1, count = 0, computed = 0;
    for (const CNode& node : m_nodes)
        total += static_cast<int>(node.childIds.size());
    // The loaders' messages go on as they came; kept to name the models a failure was about.
    std::string messages;
    CAlignmentOptions alignment = options.alignment;
    alignment.report = [&messages, &options](const std::string& text)
    {
        messages += text + "\n";
        if (options.alignment.report)
            options.alignment.report(text);
    };
    // Kept for the whole run: the tree-alignment loader reuses what it loaded and computed for the leaves.
    std::vector<CMeshBlend::CMeshData> specimens;
    CLandmarkPointSets sets;
    bool failed = false;
    // The tree alignment averages the leaves' scans vertex by vertex: they are loaded before anything is
    // written, and scans of other vertex counts refuse the run (the average would fall back to the atlas).
    if (!options.warp)
    {
        if (!LoadCachedPointSets(meshes, options.detail, options.allowDuplicates, specimens, sets,
                                 options.useTpsSliding, alignment.report))
        {
            const auto first = std::find_if(m_nodes.begin(), m_nodes.end(),
                                            [](const CNode& node) { return !node.childIds.empty(); });
            error = first == m_nodes.end()
                        ? "The tree's scans could not be loaded."
                        : DescribeFailedEdge(first->id, first->childIds[0], leaves, messages);
            failed = true;
        }
        else
        {
            const std::vector<CTreeScan> scans = ListScans(specimens, sets, leaves, atlasOutside);
            if (const std::string unequal = DescribeUnequalScans(scans); !unequal.empty())
                return RefuseRun(options, error, unequal);
            if (const std::string unmatched = DescribeUnmatchedTriangles(scans); !unmatched.empty())
                return RefuseRun(options, error, unmatched);
        }
    }
    std::unique_ptr<CMeshBlend::CBlobInterface> full;
    CMeshBlend::CBlobInterface::MissingList missing;
    if (!failed)
    {
        full = stage("FullTree.blob");
        if (!full->Create(GetNodeCount(), 1, missing, true))
        {
            error = "The blob of the whole tree could not be created.";
            return false;
        }
    }
    for (std::size_t p = 0; p < m_nodes.size() && go && !failed; ++p)
    {
        const CNode& parent = m_nodes[p];
        std::vector<double> from;
        if (parent.id == 0 && parent.parent == -1)
            from = rootWeights;
        else
            GetNodeWeights(parent.id, leaves, ancestors, ancestorWeights, from);
        for (std::size_t k = 0; k < parent.childIds.size() && go && !failed; ++k)
        {
            go = options.overall.SetProgress(count++, total);
            const int child = parent.childIds[k];
            std::vector<double> to;
            GetNodeWeights(child, leaves, ancestors, ancestorWeights, to);
            // No edge runs to or from a shape the weights do not make whole (it would shrink to the origin).
            if (!IsWholeBlend(from) || !IsWholeBlend(to))
            {
                error = "The tree gives no shape to \"" +
                        (IsWholeBlend(from) ? GetName(child) : parent.name) +
                        "\": its blend weights do not sum to one.";
                failed = true;
                break;
            }
            const int steps =
                GetEdgeSteps(options.stepsPerUnit, GetBranchLength(parent.id, static_cast<int>(k)));
            char name[64];
            std::snprintf(name, sizeof name, "From%dTo%d.blob", parent.id, child);
            std::unique_ptr<CMeshBlend::CBlobInterface> edge = stage(name);
            bool done = false;
            if (options.warp)
            {
                std::unique_ptr<CMeshBlend::CMeshInterface> root = m_storage->GetRootMesh();
                done = LoadMeshesForWarping(root.get(), meshes, ListWeights(from, atlasOutside),
                                            ListWeights(to, atlasOutside), steps, options.detail, *edge,
                                            *full, static_cast<int>(p), IndexOf(child),
                                            options.allowDuplicates, alignment);
            }
            else
                done = LoadMeshesForTreeAlignment(meshes, ListWeights(from, atlasOutside),
                                                  ListWeights(to, atlasOutside), steps, options.detail, *edge,
                                                  options.allowDuplicates, specimens, sets,
                                                  options.useTpsSliding, alignment);
            if (done)
                ++computed;
            else
            {
                error = DescribeFailedEdge(parent.id, child, leaves, messages);
                failed = true;
            }
        }
    }
    if (full)
        full->Close();
    options.overall.SetProgress(total, total);
    options.overall.SetText("Ready.");
    if (!failed && !go)
        error = "The computation of the tree's blobs was stopped.";
    // An unfinished run says how far it came; no blob of it replaces the tree's.
    const std::string reached = DescribeComputedEdges(computed, total - 1);
    options.detail.SetText(error.empty() ? "Finished." : reached.c_str());
    if (!error.empty())
        error += " " + reached + " The tree's blobs were left as they were.";
    return error.empty();
}

std::vector<CTreeScan> CEvolutionaryTree::ListScans(const std::vector<CMeshBlend::CMeshData>& specimens,
                                                    const CLandmarkPointSets& sets,
                                                    const std::vector<int>& leaves, bool atlasOutside) const
{
    // The loaded specimens follow the mesh list: an atlas outside the leaves first, then the leaves.
    std::vector<CTreeScan> scans;
    for (std::size_t k = 0; k < specimens.size(); ++k)
    {
        const std::size_t leaf = k - (atlasOutside ? 1 : 0);
        const bool isAtlas = atlasOutside && k == 0;
        if (!isAtlas && leaf >= leaves.size())
            break;
        CTreeScan scan;
        scan.node = isAtlas ? "" : GetName(leaves[leaf]);
        scan.model = isAtlas ? specimens[k].GetName() : GetModel(leaves[leaf]);
        scan.vertices = k < sets.MeshVertices.size() ? sets.MeshVertices[k].GetCount()
                                                     : specimens[k].GetMesh().GetVertexCount();
        const CMesh& mesh = specimens[k].GetMesh();
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
            if (mesh.IsTriangleSet(t))
            {
                const TRI& triangle = mesh.GetTriangle(t);
                scan.triangles.push_back(
                    {triangle.GetVertex(0), triangle.GetVertex(1), triangle.GetVertex(2)});
            }
        scans.push_back(scan);
    }
    return scans;
}

std::string CEvolutionaryTree::DescribeFailedEdge(int parent, int child, const std::vector<int>& leaves,
                                                  const std::string& messages) const
{
    // The models every edge is blended from: one the loaders could not pair or read fails whatever edge
    // came first, so the words name its node rather than the edge.
    std::string named;
    int count = 0;
    for (const int leaf : leaves)
        if (IsNamedIn(messages, GetModel(leaf)))
            named += std::string(count++ == 0 ? "" : ", ") + "the model \"" + GetModel(leaf) +
                     "\" of the node \"" + GetName(leaf) + "\"";
    if (count > 0)
        return "The tree's blobs could not be computed because of " + named +
               ": the alignment's messages say why.";
    return Format("The blob of the edge from \"%s\" to \"%s\" could not be computed.", GetName(parent),
                  GetName(child));
}
