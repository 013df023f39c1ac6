#pragma once

#include <cstddef>
#include <vector>

// The adjacency record of one mesh vertex: its index, the triangles that use it (in the order in which they
// were added) and its patch labels from the patch segmentation (entry s is the label in label set s).
// Copies are deep.
class CKnot
{
public:
    // Index -1, no triangles, no labels.
    CKnot() = default;

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

    int GetTriangleCount() const { return static_cast<int>(m_triangles.size()); }

    // The triangle indices that use this vertex, in the order of addition.
    const std::vector<int>& GetTriangleList() const { return m_triangles; }

    // Appends triangle. When the list is full, capacity grows to 9 at first and then by one entry at a
    // time, so that a vertex's memory stays close to its number of triangles.
    void AddTriangle(int triangle);

    // Makes room for count triangles in one allocation; builders that know each vertex's triangle count
    // call it first, so that adding them allocates nothing more.
    void ReserveTriangles(std::size_t count);

    // Removes the first occurrence of triangle, keeping the order of the others; nothing when absent.
    void RemoveTriangle(int triangle);

    // Empties the triangle list.
    void ClearTriangles() { m_triangles.clear(); }

    // The triangles on the edge between this vertex and other: every triangle of this knot (in this knot's
    // order) that also occurs in other's list.
    // Out: shared - emptied, then filled; untouched when null.
    // Returns false when shared is null or no triangle is shared. Cost: this count times other's count.
    bool GetSharedTriangles(const CKnot& other, std::vector<int>* shared) const;

    // Out: triangles - a copy of the triangle list; untouched when null.
    // Returns false when triangles is null or the list is empty.
    bool GetTriangles(std::vector<int>* triangles) const;

    // Patch labels, one per label set processed so far.
    const std::vector<int>& GetPatchLabels() const { return m_patchLabels; }
    int GetPatchLabelCount() const { return static_cast<int>(m_patchLabels.size()); }

    // Appends label as the label of the next label set.
    void AddPatchLabel(int label);

    // Replaces the patch labels with labels (the segmentation of a welded copy hands its labels back).
    void SetPatchLabels(const std::vector<int>& labels) { m_patchLabels = labels; }

private:
    std::vector<int> m_patchLabels;
    int m_index = -1;
    std::vector<int> m_triangles;
};
