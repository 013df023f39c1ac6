#include "toolbox/CKnot.h"

#include <algorithm>

namespace
{

// Room reserved for the first triangles of a vertex: most vertices of a closed mesh have about six.
constexpr std::size_t kInitialTriangleCapacity = 9;

// Room reserved for the labels of one patch segmentation (15 label sets).
constexpr std::size_t kPatchLabelCapacity = 15;

} // namespace

void CKnot::AddTriangle(int triangle)
{
    if (m_triangles.size() == m_triangles.capacity())
        m_triangles.reserve(std::max(kInitialTriangleCapacity, m_triangles.size() + 1));
    m_triangles.push_back(triangle);
}

void CKnot::ReserveTriangles(std::size_t count)
{
    m_triangles.reserve(count);
}

void CKnot::RemoveTriangle(int triangle)
{
    const auto found = std::find(m_triangles.begin(), m_triangles.end(), triangle);
    if (found != m_triangles.end())
        m_triangles.erase(found);
}

bool CKnot::GetSharedTriangles(const CKnot& other, std::vector<int>* shared) const
{
    if (!shared)
        return false;
    shared->clear();
    for (const int triangle : m_triangles)
    {
        if (std::find(other.m_triangles.begin(), other.m_triangles.end(), triangle) !=
            other.m_triangles.end())
            shared->push_back(triangle);
    }
    return !shared->empty();
}

bool CKnot::GetTriangles(std::vector<int>* triangles) const
{
    if (!triangles)
        return false;
    *triangles = m_triangles;
    return !triangles->empty();
}

void CKnot::AddPatchLabel(int label)
{
    if (m_patchLabels.capacity() < kPatchLabelCapacity)
        m_patchLabels.reserve(kPatchLabelCapacity);
    m_patchLabels.push_back(label);
}
