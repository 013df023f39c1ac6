/*
 * Finds the middle Bezier control that pulls a curve through m; the position form converts to
 * vectors and calls the vector form.
 */
#include "landmarks/CurveControlPoint.h"

Toolbox::CVector<float> CurveControlPoint(const Toolbox::CVector<float>& a, const Toolbox::CVector<float>& m,
                                          const Toolbox::CVector<float>& b)
{
    // On one axis, a = 0, m = 3 and b = 2 give 6 - 1 = 5.
    return m * 2.0f - (a + b) / 2.0f;
}

Toolbox::CPoint<float> CurveControlPoint(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& m,
                                         const Toolbox::CPoint<float>& b)
{
    return Toolbox::CPoint<float>(
        CurveControlPoint(Toolbox::CVector<float>(a), Toolbox::CVector<float>(m), Toolbox::CVector<float>(b)));
}
