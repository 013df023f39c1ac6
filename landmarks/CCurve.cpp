/*
 * Holds a curve's three point indices, semi-landmark count and mode, and moves them to and from a
 * versioned record. Read passes the stored count and mode through the setters, so a loaded count
 * is clamped like an edited one. Older streams stop early and leave the remaining fields
 * untouched.
 */
#include "landmarks/CCurve.h"

#include "toolbox/CGenericFile.h"
#include "toolbox/GeometryUtilities.h"

namespace
{
constexpr unsigned kVersionCurveHeader = 515;
constexpr unsigned kVersionMode = 516;
} // namespace

void CCurve::SetPointIndices(int endA, int middle, int endB)
{
    m_points[0] = endA;
    m_points[1] = middle;
    m_points[2] = endB;
}

void CCurve::SetSemiLandmarkCount(int n)
{
    if (n == m_semiLandmarkCount)
        return;
    m_semiLandmarkCount = Clamp(n, kMinSemiLandmarks, kMaxSemiLandmarks);
    m_semiLandmarks.clear();
    // The qualified call bypasses this class's override, which would also request a new
    // projection. TraceOnSurface does not use the count, so the polyline stays valid.
    CLandmarkElement::MarkChanged();
}

void CCurve::SetMode(int m)
{
    if (m == m_mode)
        return;
    m_mode = m;
    CLandmarkElement::MarkChanged();
}

void CCurve::MarkChanged()
{
    CLandmarkElement::MarkChanged();
    m_semiLandmarks.clear();
    m_needsProjection = true;
}

unsigned CCurve::MinimumRecordSize(unsigned version)
{
    if (version < kVersionCurveHeader)
        return 12;
    // Version 515 needs the header plus 16 bytes, version 516 the header plus 20.
    return MinimumHeaderSize(version) + 12 + 4 + (version >= kVersionMode ? 4 : 0);
}

bool CCurve::Write(Toolbox::CGenericFile& file) const
{
    return WriteHeader(file) && file.WriteIntArray(m_points, 3) && file.WriteInt(&m_semiLandmarkCount) &&
           file.WriteInt(&m_mode);
}

bool CCurve::Read(Toolbox::CGenericFile& file)
{
    const unsigned version = file.GetVersion();
    if (version >= kVersionCurveHeader && !ReadHeader(file))
        return false;
    if (!file.ReadIntArray(m_points, 3))
        return false;
    if (version < kVersionCurveHeader)
        return true;
    int count = 0;
    if (!file.ReadInt(&count))
        return false;
    SetSemiLandmarkCount(count);
    if (version < kVersionMode)
        return true;
    int mode = 0;
    if (!file.ReadInt(&mode))
        return false;
    SetMode(mode);
    return true;
}
