#pragma once

#include "morphometrics/CVector3d.h"

// The two end points of one dimension, in double precision.
class CPointPair
{
public:
    CPointPair() = default;
    CPointPair(const CVector3d& p0, const CVector3d& p1) : m_points{p0, p1} {}

    void SetZero()
    {
        m_points[0].SetZero();
        m_points[1].SetZero();
    }

    // A copy of point i, i in 0..1.
    CVector3d Get(int i) const { return m_points[i]; }

    // Moves both points by -v.
    void Translate(const CVector3d& v)
    {
        m_points[0].SubtractInPlace(v);
        m_points[1].SubtractInPlace(v);
    }

private:
    CVector3d m_points[2];
};
