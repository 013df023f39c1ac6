#include "landmarks/CBasePlane.h"

#include "toolbox/CGenericFile.h"

namespace
{
Toolbox::CPoint<float> Midpoint(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b)
{
    return Toolbox::CPoint<float>((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}
} // namespace

void CBasePlane::SetCorners(const CCorners& corners)
{
    m_corners = corners;
    m_axes[0] = {Midpoint(corners[0], corners[2]), Midpoint(corners[1], corners[3])};
    m_axes[1] = {Midpoint(corners[0], corners[1]), Midpoint(corners[2], corners[3])};
}

bool CBasePlane::Write(Toolbox::CGenericFile& file) const
{
    return WriteHeader(file) && file.WriteIntArray(m_points.data(), 4);
}

bool CBasePlane::Read(Toolbox::CGenericFile& file)
{
    return ReadHeader(file) && file.ReadIntArray(m_points.data(), 4);
}
