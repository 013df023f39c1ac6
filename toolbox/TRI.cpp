/*
 * Keeps a triangle's corners and the triangle lists of its knots in step: SetCorner and
 * ClearCorner change both sides together, while Permute only reorders the corners. The triangle's
 * own index must be set before a corner is, since the knot's list stores that index.
 */
#include "toolbox/TRI.h"

#include "toolbox/CKnot.h"

bool TRI::FindCorner(int vertex, int* corner) const
{
    if (!corner)
        return false;
    *corner = 0;
    for (int k = 0; k < 3; ++k)
    {
        if (m_corners[k] == vertex)
        {
            *corner = k;
            return true;
        }
    }
    return false;
}

void TRI::Permute(const int order[3])
{
    // The copy keeps corners from being overwritten before they are read: the order {1, 2, 0}
    // turns (7, 8, 9) into (8, 9, 7).
    const int old[3] = {m_corners[0], m_corners[1], m_corners[2]};
    for (int k = 0; k < 3; ++k)
        m_corners[k] = old[order[k]];
}

bool TRI::SetCorner(int corner, CKnot* knot)
{
    if (!knot)
        return false;
    // A knot that held this corner before is not told; its list keeps the triangle unless
    // ClearCorner ran first.
    m_corners[corner] = knot->GetIndex();
    knot->AddTriangle(m_index);
    return true;
}

bool TRI::ClearCorner(int corner, CKnot* knot)
{
    if (!knot || m_corners[corner] != knot->GetIndex())
        return false;
    m_corners[corner] = -1;
    knot->RemoveTriangle(m_index);
    return true;
}
