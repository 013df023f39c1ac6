/*
 * Edits one vertex's triangle list, which is either an array the knot allocated or a range lent by
 * the mesh's block. m_capacity alone tells the two apart: above 0 the array must be freed here, at
 * 0 the memory is borrowed and is just let go. Growing a list therefore goes through
 * MoveToOwnMemory, and dropping one through ReleaseList. Patch labels live apart, behind a pointer
 * that is null for a vertex without labels.
 */
#include "toolbox/CKnot.h"

#include <algorithm>

namespace
{

// Room reserved for the first triangles of a vertex: most vertices of a closed mesh have about six.
constexpr int kInitialTriangleCapacity = 9;

// Room reserved for the labels of one patch segmentation (15 label sets).
constexpr std::size_t kPatchLabelCapacity = 15;

// Lets GetPatchLabels return a reference even when the knot has no label vector.
const std::vector<int> kNoLabels;

} // namespace

CKnot::CKnot(const CKnot& other) : m_index(other.m_index)
{
    if (other.m_count > 0)
    {
        // Sized to the entries in use, not to other's capacity. A borrowed range is copied as
        // well, so the copy does not depend on the mesh's block.
        m_list = new int[static_cast<std::size_t>(other.m_count)];
        m_capacity = other.m_count;
        m_count = other.m_count;
        std::copy(other.m_list, other.m_list + other.m_count, m_list);
    }
    if (other.m_patchLabels)
        m_patchLabels = std::make_unique<std::vector<int>>(*other.m_patchLabels);
}

CKnot& CKnot::operator=(const CKnot& other)
{
    // The copy is finished before anything here changes, so an allocation that throws leaves this
    // knot as it was.
    if (this != &other)
        *this = CKnot(other);
    return *this;
}

CKnot& CKnot::operator=(CKnot&& other) noexcept
{
    if (this == &other)
        return *this;
    ReleaseList();
    m_list = other.m_list;
    m_count = other.m_count;
    m_capacity = other.m_capacity;
    m_index = other.m_index;
    m_patchLabels = std::move(other.m_patchLabels);
    // The source must forget the array, or both knots would free it.
    other.m_list = nullptr;
    other.m_count = 0;
    other.m_capacity = 0;
    return *this;
}

void CKnot::ReleaseList()
{
    if (m_capacity > 0)
        delete[] m_list;
    m_list = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void CKnot::ViewTriangles(int* list, int count)
{
    ReleaseList();
    m_list = list;
    m_count = count;
}

void CKnot::MoveToOwnMemory(int capacity)
{
    // A request below the current count is raised to it, so no entry is cut off.
    capacity = std::max(capacity, m_count);
    if (capacity == 0)
    {
        ReleaseList();
        return;
    }
    int* list = new int[static_cast<std::size_t>(capacity)];
    std::copy(m_list, m_list + m_count, list);
    // Saved because ReleaseList zeroes m_count; the entries too had to be copied before it frees
    // the old array.
    const int count = m_count;
    ReleaseList();
    m_list = list;
    m_count = count;
    m_capacity = capacity;
}

// A borrowed range of 6 moves to an own array of 9; a full array of 9 moves to one of 10.
void CKnot::AddTriangle(int triangle)
{
    // A range of the mesh's block (capacity 0) has no room beyond its entries.
    if (m_capacity == 0 || m_count == m_capacity)
        MoveToOwnMemory(std::max(kInitialTriangleCapacity, m_count + 1));
    m_list[m_count++] = triangle;
}

void CKnot::ReserveTriangles(std::size_t count)
{
    // A borrowed range counts as having room for its present entries only, so a request no larger
    // than that leaves it in place.
    const int room = m_capacity > 0 ? m_capacity : m_count;
    if (count > static_cast<std::size_t>(room))
        MoveToOwnMemory(static_cast<int>(count));
}

void CKnot::RemoveTriangle(int triangle)
{
    int* const end = m_list + m_count;
    int* const found = std::find(m_list, end, triangle);
    if (found == end)
        return;
    // Only slots inside this knot's own range are written, so neighbouring ranges in the mesh's
    // block are not disturbed.
    std::copy(found + 1, end, found);
    --m_count;
}

void CKnot::ClearTriangles()
{
    if (m_capacity > 0)
        m_count = 0; // own memory is kept for the next additions
    else
        ReleaseList();
}

bool CKnot::GetSharedTriangles(const CKnot& other, std::vector<int>* shared) const
{
    if (!shared)
        return false;
    shared->clear();
    const CKnot::TriangleList others = other.GetTriangleList();
    for (const int triangle : GetTriangleList())
    {
        if (std::find(others.begin(), others.end(), triangle) != others.end())
            shared->push_back(triangle);
    }
    return !shared->empty();
}

bool CKnot::GetTriangles(std::vector<int>* triangles) const
{
    if (!triangles)
        return false;
    triangles->assign(m_list, m_list + m_count);
    return !triangles->empty();
}

const std::vector<int>& CKnot::GetPatchLabels() const
{
    return m_patchLabels ? *m_patchLabels : kNoLabels;
}

void CKnot::AddPatchLabel(int label)
{
    if (!m_patchLabels)
    {
        m_patchLabels = std::make_unique<std::vector<int>>();
        m_patchLabels->reserve(kPatchLabelCapacity);
    }
    m_patchLabels->push_back(label);
}

void CKnot::SetPatchLabels(const std::vector<int>& labels)
{
    // No labels is stored as a null pointer, the same state as a vertex that was never labelled.
    if (labels.empty())
        m_patchLabels.reset();
    else if (m_patchLabels)
        *m_patchLabels = labels;
    else
        m_patchLabels = std::make_unique<std::vector<int>>(labels);
}
