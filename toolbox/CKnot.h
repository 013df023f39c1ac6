#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

class CMesh;

// The adjacency record of one mesh vertex: its index, the triangles that use it (in the order in which they
// were added) and its patch labels from the patch segmentation (entry s is the label in label set s).
// Copies are deep.
//
// The triangle list is either the knot's own memory or, for a mesh built in one go (CMesh::AssignGeometry),
// a range of one block that the mesh owns for all its knots, so that reading a large mesh makes no
// allocation per vertex. Removing triangles edits that range in place; the first addition beyond it moves
// the list into the knot's own memory. A copy always owns its list.
class CKnot
{
public:
    // The triangle indices of a knot; valid until the knot is edited or destroyed.
    using TriangleList = std::span<const int>;

    // Index -1, no triangles, no labels.
    CKnot() = default;
    CKnot(const CKnot& other);
    // Inline, as the destructor: building a mesh moves a knot per vertex into place.
    CKnot(CKnot&& other) noexcept
        : m_list(other.m_list), m_count(other.m_count), m_capacity(other.m_capacity), m_index(other.m_index),
          m_patchLabels(std::move(other.m_patchLabels))
    {
        other.m_list = nullptr;
        other.m_count = 0;
        other.m_capacity = 0;
    }
    CKnot& operator=(const CKnot& other);
    CKnot& operator=(CKnot&& other) noexcept;
    // Inline: a mesh destroys a knot per vertex, and most knots own no memory.
    ~CKnot()
    {
        if (m_capacity > 0)
            ReleaseList();
    }

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

    int GetTriangleCount() const { return m_count; }

    // The triangle indices that use this vertex, in the order of addition.
    TriangleList GetTriangleList() const { return {m_list, static_cast<std::size_t>(m_count)}; }

    // Appends triangle. When the list is full, capacity grows to 9 at first and then by one entry at a
    // time, so that a vertex's memory stays close to its number of triangles.
    void AddTriangle(int triangle);

    // Makes room for count triangles in one allocation; builders that know each vertex's triangle count
    // call it first, so that adding them allocates nothing more.
    void ReserveTriangles(std::size_t count);

    // Removes the first occurrence of triangle, keeping the order of the others; nothing when absent.
    void RemoveTriangle(int triangle);

    // Empties the triangle list (a range of the mesh's block is let go).
    void ClearTriangles();

    // The triangles on the edge between this vertex and other: every triangle of this knot (in this knot's
    // order) that also occurs in other's list.
    // Out: shared - emptied, then filled; untouched when null.
    // Returns false when shared is null or no triangle is shared. Cost: this count times other's count.
    bool GetSharedTriangles(const CKnot& other, std::vector<int>* shared) const;

    // Out: triangles - a copy of the triangle list; untouched when null.
    // Returns false when triangles is null or the list is empty.
    bool GetTriangles(std::vector<int>* triangles) const;

    // Patch labels, one per label set processed so far.
    const std::vector<int>& GetPatchLabels() const;
    int GetPatchLabelCount() const { return m_patchLabels ? static_cast<int>(m_patchLabels->size()) : 0; }

    // Appends label as the label of the next label set.
    void AddPatchLabel(int label);

    // Replaces the patch labels with labels (the segmentation of a welded copy hands its labels back).
    void SetPatchLabels(const std::vector<int>& labels);

private:
    friend class CMesh;

    // Index index, viewing the count triangles at list, a range of the mesh's block (see ViewTriangles).
    CKnot(int index, int* list, int count) : m_list(list), m_count(count), m_index(index) {}

    // Makes the list the count triangles at list, a range of the mesh's block (CMesh keeps the block alive
    // while any knot refers to it). The knot's own memory, if any, is freed.
    void ViewTriangles(int* list, int count);

    // Moves the list into own memory of capacity entries (at least the current count).
    void MoveToOwnMemory(int capacity);

    // Frees own memory; the list is then empty.
    void ReleaseList();

    int* m_list = nullptr;
    int m_count = 0;
    // Entries of own memory at m_list; 0 when m_list is a range of the mesh's block (or null).
    int m_capacity = 0;
    int m_index = -1;
    // Null until the patch segmentation labels the vertex.
    std::unique_ptr<std::vector<int>> m_patchLabels;
};
