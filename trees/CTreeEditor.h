#pragma once

#include <string>
#include <vector>

class CEvolutionaryTree;

// The node edits of the tree dialog's modify mode on a tree with storage: each applied change is written
// through the storage at once, so the stored tree is always current. Refused changes leave tree and
// storage alone.
class CTreeEditor
{
public:
    // What the editing controls show for a node.
    struct CFields
    {
        bool enabled = false; // name, model, compare, time, delete, add child
        bool canMoveUp = false;
        bool canMoveDown = false;
        std::string name;
        std::string time; // "%1.2f"
        // The entry that is the node's model, by its whole name (FindListedModel); the last ("none.ply")
        // for a node without one; -1 when the storage no longer holds the node's model, which missingModel
        // then names.
        int modelIndex = -1;
        std::string missingModel; // "dec.ply (missing)"
        int compareIndex = -1;    // the last entry
    };

    explicit CTreeEditor(CEvolutionaryTree& tree) : m_tree(tree) {}

    // The model choices: the storage's meshes in its order, then "none.ply".
    std::vector<std::string> ListModels() const;
    // The fields for node id (-1: everything disabled and empty).
    CFields Describe(int id, const std::vector<std::string>& models) const;

    // A child of parent two million years younger; its id, or -1 when parent names no node. When that
    // time would lie below 0, the child is at 0. No other node's time changes. The edge blobs no longer
    // fit the tree: they are dropped (see DroppedBlobs).
    int AddChild(int parent);
    // Deletes the node and its subtree (not the root). True when something was deleted. The edge blobs
    // are named by node ids, which the deletion renumbers: they are dropped (see DroppedBlobs).
    bool Delete(int id);
    // The question Delete asks where it removes more than the node: the node and every node under it with
    // their models (at most 20 listed). Empty for a leaf, the root or no node.
    std::string DescribeSubtreeDeletion(int id) const;
    bool MoveUp(int id);
    bool MoveDown(int id);
    // Renames the node; false (nothing stored) when the name is unchanged or the tree refuses it: in use
    // (ignoring case), or one the tree file cannot carry.
    // Out: refusal - when refused, one sentence that says why; empty otherwise.
    bool Rename(int id, const std::string& name, std::string* refusal = nullptr);
    // Sets the node's time (millions of years ago) from text; false (nothing changed) unless the whole
    // text reads as a finite number and the age fits the tree: not below 0, not older than the node's
    // parent, not younger than any of its children (a branch of negative length, which the tree file
    // cannot hold). A taken age changes the branch lengths the blends are weighted by: the edge blobs are
    // dropped (see DroppedBlobs).
    // Out: refusal - when the text is refused, one sentence that says why (and, for an age that does not
    // fit, what would); empty otherwise.
    bool SetTimeText(int id, const std::string& text, std::string* refusal = nullptr);
    // Sets the node's model when it differs; false when refused (a file name the tree file cannot carry)
    // or unchanged. The edge blobs no longer show the tree's shapes: they are dropped (see DroppedBlobs).
    // Out: refusal - when refused, one sentence that says why; empty otherwise.
    bool SetModel(int id, const std::string& model, std::string* refusal = nullptr);
    // True when an edit of this editor dropped the tree's edge blobs: ComputeBlob is needed again before
    // an edge shows a shape.
    bool DroppedBlobs() const { return m_droppedBlobs; }

    // Writes the tree through its storage, its ids first renumbered as reading it back gives them
    // (CEvolutionaryTree::RenumberIds). False without storage or when the write fails.
    bool Save();

private:
    bool HasNode(int id) const;
    // The index in models (the last entry, "none.ply", left out) of the entry named model: the same whole
    // name, else the same name ignoring case when the storage finds the model under it; -1 when none.
    int FindListedModel(const std::string& model, const std::vector<std::string>& models) const;
    // Why the node cannot take the age (typed: as the user typed it); empty when it can. An age less than
    // 0.0001 beyond its parent's or a child's (float rounding of ages read from a file) is set to theirs.
    std::string CheckAge(int id, float& time, const std::string& typed) const;
    void DropBlobs();
    std::string DescribeNameRefusal(const std::string& name) const;

    CEvolutionaryTree& m_tree;
    bool m_droppedBlobs = false;
};
