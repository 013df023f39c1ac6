#pragma once

#include "toolbox/CVector.h"

// The component of v in the plane of two perpendicular axes: (v . a / a . a) a + (v . b / b . b) b.
// Precondition: neither axis is zero (callers test their squared lengths first).
Toolbox::CVector<float> ProjectOntoPlane(const Toolbox::CVector<float>& v, const Toolbox::CVector<float>& a,
                                         const Toolbox::CVector<float>& b);
