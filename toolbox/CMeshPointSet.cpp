/*
 * Carries out point access directly on the borrowed mesh's vertex array, with no copy in between,
 * so a write is visible to every other view of that mesh. Calls that would resize the set or flag
 * points have empty bodies. CopyTo is the way to get the positions into a set of their own.
 */
#include "toolbox/CMeshPointSet.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <stdexcept>

CMeshPointSet::CMeshPointSet(CMesh& mesh) : m_mesh(&mesh)
{
}

// The base is default-constructed, so points appended to the other view's own array are not taken
// over.
CMeshPointSet::CMeshPointSet(const CMeshPointSet& other) : CSimplePointSet(), m_mesh(other.m_mesh)
{
}

void CMeshPointSet::Resize(int)
{
}

void CMeshPointSet::Reserve(int)
{
}

void CMeshPointSet::Clear()
{
}

bool CMeshPointSet::IsMissing(int) const
{
    return false;
}

void CMeshPointSet::SetMissing(int, bool)
{
}

std::uint8_t CMeshPointSet::GetFlag(int) const
{
    return 0;
}

void CMeshPointSet::SetFlag(int, std::uint8_t)
{
}

Toolbox::CPoint<float>* CMeshPointSet::GetPoint(int i)
{
    if (i < 0)
        throw std::out_of_range("invalid vector<T> subscript");
    if (i >= m_mesh->GetVertexCount())
        return nullptr;
    return &m_mesh->GetVertex(i);
}

const Toolbox::CPoint<float>* CMeshPointSet::GetPoint(int i) const
{
    return const_cast<CMeshPointSet*>(this)->GetPoint(i);
}

void CMeshPointSet::SetPoint(int i, const Toolbox::CPoint<float>& point)
{
    if (i < 0 || i >= m_mesh->GetVertexCount())
        throw std::out_of_range("invalid vector<T> subscript");
    m_mesh->GetVertex(i) = point;
}

int CMeshPointSet::GetCount() const
{
    return m_mesh->GetVertexCount();
}

void CMeshPointSet::CopyTo(CSimplePointSet& target) const
{
    const int count = GetCount();
    target.Resize(count);
    // A target may ignore Resize, as another mesh view does: copying 10 points into a view of 4
    // vertices writes only 4.
    const int written = std::min(count, target.GetCount());
    for (int i = 0; i < written; ++i)
        target.SetPoint(i, *GetPoint(i));
}
