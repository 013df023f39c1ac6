#pragma once

#include "toolbox/MathMatrixBase.h"

#include <memory>
#include <string>
#include <vector>

struct CEdgeBlobOptions;
struct CTreeScan;
class CLandmarkPointSets;
namespace CMeshBlend
{
class CMeshData;
class CMeshList;
class CTreeInterface;
} // namespace CMeshBlend
namespace Toolbox
{
class CGenericFile;
}

// A rooted evolutionary tree of specimens. Nodes carry a unique id (the root's is 0), a name, the file
// name of the mesh that stands for the node ("none.ply" for none), a parent, parallel lists of child ids
// and child names in display order, a time in millions of years ago and the depth (summed branch length
// from the root). A branch length is parent time minus child time. Parents stand before their children
// in the node list. An id that names no node reads as a shared empty node (id -1), and changes aimed at
// it change nothing. The tree owns its storage back end.
//
// The ".tree" text (CR LF line ends): "Version 1", then per node "\"name\" \"model\" count" followed by
// one line "%f \"child name\"" per child (the branch length), then "\"end\"". The branch lengths give the
// times up to the youngest node's (a lone root's time is its own): when that is above 0, a line "Youngest
// age %f" follows the end line (past where readers of the plain form stop), and the reader gives it back
// when the rest of that line is one age as a whole; otherwise the youngest node's time is 0.
class CEvolutionaryTree
{
public:
    static constexpr const char* kNoModel = "none.ply";
    // The line after "\"end\"" that keeps the youngest node's time.
    static constexpr const char* kYoungestAgeKey = "Youngest age";

    class CNode
    {
    public:
        int id = -1;
        std::string name;
        std::string model;
        int parent = -1;
        std::vector<std::string> childNames;
        std::vector<int> childIds;
        float time = 0;
        float depth = 0;

        // Swap the child with the sibling before or after it (both lists); nothing at the ends.
        void MoveChildUp(int childId);
        void MoveChildDown(int childId);
        bool CanMoveChildUp(int childId) const;
        bool CanMoveChildDown(int childId) const;
    };

    // The root ("Root", time 16) with one child ("Node 2", id 2, time 14); no storage.
    CEvolutionaryTree();
    CEvolutionaryTree(const CEvolutionaryTree& other);
    CEvolutionaryTree& operator=(const CEvolutionaryTree& other);
    virtual ~CEvolutionaryTree();

    // Removes every node and the storage.
    void Clear();
    // Keeps a clone of storage (null: none).
    void SetStorage(const CMeshBlend::CTreeInterface* storage);
    CMeshBlend::CTreeInterface* GetStorage() const { return m_storage.get(); }

    // ---- Editing ----
    // Appends a child of parent with the next free id, named "Node <id>", model "none.ply", two time
    // units younger than its parent. Returns its id, or -1 when parent names no node.
    int AddNode(int parent);
    // Removes the node and its descendants (not the root).
    void DeleteSubtree(int id);
    // Renames a node. False, changing nothing, when any node already has the name (ignoring case) or the
    // file could not carry the name (DescribeUnwritableText).
    bool SetName(int id, const std::string& name);
    // Why the tree file cannot carry text as a name or model (a double quote, CR or LF, "end" ignoring
    // case, or more than kMaxTextBytes bytes, which would take a line past what the reader reads); empty
    // when it can. Every other byte is stored and read back as it is.
    static std::string DescribeUnwritableText(const std::string& text);
    static constexpr std::size_t kMaxTextBytes = 500;
    // Sets the model file name; false, changing nothing, under the same text rules as SetName.
    bool SetModel(int id, const std::string& model);
    // Moves the node in time (changes below 0.0001 are ignored); its descendants keep their times, and
    // every depth follows the new branch lengths.
    void SetTime(int id, float time);
    void MoveChildUp(int id);
    void MoveChildDown(int id);
    bool CanMoveChildUp(int id) const;
    bool CanMoveChildDown(int id) const;

    // Gives the nodes the ids that reading the stored text gives them (0, 1, ... in list order), so that
    // blob names made from ids ("From%dTo%d.blob") stay true after the tree is stored and read again.
    void RenumberIds();

    // ---- Queries ----
    const CNode& GetNode(int id) const;
    CNode& GetNode(int id);
    const std::vector<CNode>& GetNodes() const { return m_nodes; }
    int GetNodeCount() const { return int(m_nodes.size()); }
    // The first node whose name equals text ignoring case; -1 when none.
    int FindNodeByName(const std::string& text) const;
    int GetChildCount(int id) const;
    int GetChild(int id, int i) const;
    // Node time minus the time of its i-th child.
    float GetBranchLength(int id, int i) const;
    // The branch length to the child with that id; 0 when it is no child of the node.
    float GetBranchLengthTo(int id, int childId) const;
    float GetDepth(int id) const;
    int GetParent(int id) const;
    float GetTime(int id) const;
    float GetRootTime() const;
    // The smallest time of any node (0 without nodes).
    float GetYoungestTime() const;
    // The smallest integer not below the root time (positive times).
    int GetRootTimeCeiling() const;
    std::string GetName(int id) const;
    std::string GetModel(int id) const;
    // True when b lies in the subtree of a (a itself included).
    bool IsInSubtree(int a, int b) const;
    // The nearest node whose subtree holds both; 0 when none below the root does.
    int FindCommonAncestor(int a, int b) const;
    // time = max(0, depth - depth of node) for the node and every descendant.
    void SetTimesFromDepth(int id, float depth);

    // ---- Weights ----
    // Ids of the leaves with a model other than "none.ply", in list order.
    void CollectLeavesWithModels(std::vector<int>& leaves) const;
    // Ids of the nodes other than the root that have children and no model, in list order.
    void CollectAncestorsWithoutModels(std::vector<int>& ancestors) const;
    // Fills both lists, C (n x n: depth of the nearest common ancestor of leaves i and j) and A (m x n:
    // the same for ancestor r and leaf j).
    void BuildSharedPathMatrices(MathMatrixBase<double>& c, MathMatrixBase<double>& a,
                                 std::vector<int>& leaves, std::vector<int>& ancestors) const;

    // ---- Edge blobs ----
    // Computes "From%dTo%d.blob" for every edge into the storage (parents' blends to children's; the root
    // is the leaves' generalised-least-squares mean) and "FullTree.blob" (one step per node, filled when
    // warping). The landmarks are paired through the atlas the leaves are paired with (FindTreeAtlas),
    // wherever it stands: a leaf, the root's or another node's model, or only a stored mesh. The blobs are
    // written as staged blobs (CTreeInterface::kStagedPrefix) and replace the tree's old blobs only when
    // every edge succeeded; a refusal, a stop or a failure deletes the staged blobs and leaves the old ones
    // as they were. Refused without storage, when a leaf's mesh is not stored or when the branch lengths give
    // no weights. The loaders' messages go to options.alignment.report. Runs on the calling thread. The
    // detail reporter's last text is "Finished." only when every edge succeeded, and "No blob was written."
    // after a refusal (whose error says so too). Out: error - when the answer is false, why (refused, stopped
    // or failed); a stop or failure adds how many edges were and were not computed, and that the old blobs
    // stay.
    bool ComputeEdgeBlobs(const CEdgeBlobOptions& options, std::string& error);
    // The steps of an edge: stepsPerUnit x branch length rounded, from 2 to kMaxEdgeSteps (2 when the
    // product is not a number).
    static constexpr int kMaxEdgeSteps = 100000;
    static int GetEdgeSteps(float stepsPerUnit, float branchLength);

    // ---- Files ----
    // Writes the ".tree" text at the file's position. Returns whether every write succeeded.
    bool WriteFile(Toolbox::CGenericFile& file) const;
    // Replaces the tree (and drops the storage) by the ".tree" text of the whole file. Ids become 0, 1, ...
    // in file order. False, with the tree unchanged, for an unclosed quote, a line over 1023 characters,
    // an edge line naming no node, a node already linked or a node listed before its parent, or fewer
    // edge lines than announced. Out: error - one sentence naming the line; note (optional) - when the
    // tree was read but its "Youngest age" line holds no age as a whole (that line is not taken, the
    // youngest node stands at 0), what the user should know; emptied otherwise.
    bool ReadFile(Toolbox::CGenericFile& file, std::string& error, std::string* note = nullptr);
    bool ReadFile(Toolbox::CGenericFile& file);

private:
    int IndexOf(int id) const;
    bool ComputeEdges(const CEdgeBlobOptions& options, const CMeshBlend::CMeshList& meshes,
                      const std::vector<int>& leaves, const std::vector<int>& ancestors,
                      const std::vector<double>& rootWeights, const MathMatrixBase<double>& ancestorWeights,
                      bool atlasOutside, std::vector<std::string>& staged, std::string& error);
    bool IsWritableText(const std::string& text) const;
    // The scans of a tree-alignment run as loaded (specimens and sets in mesh-list order), named by leaf.
    std::vector<CTreeScan> ListScans(const std::vector<CMeshBlend::CMeshData>& specimens,
                                     const CLandmarkPointSets& sets, const std::vector<int>& leaves,
                                     bool atlasOutside) const;
    // Why an edge failed: the nodes whose models the loaders' messages name, else the edge.
    std::string DescribeFailedEdge(int parent, int child, const std::vector<int>& leaves,
                                   const std::string& messages) const;

    std::vector<CNode> m_nodes;
    std::unique_ptr<CMeshBlend::CTreeInterface> m_storage;
};
