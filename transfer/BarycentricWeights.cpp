/*
 * Divides sub-triangle areas by the whole area, and falls back to the nearest corner when there is
 * no area to divide by.
 */
#include "transfer/BarycentricWeights.h"

using Toolbox::CPoint;
using Toolbox::CVector;

namespace
{

float Area(const CPoint<float>& x, const CPoint<float>& y, const CPoint<float>& z)
{
    // The cross product's length is twice the triangle's area; the factor cancels in the ratios
    // below.
    CVector<float> cross;
    cross.Cross(y - x, z - x);
    return cross.Length();
}

} // namespace

void BarycentricWeights(const CPoint<float>& p, const CPoint<float>& a, const CPoint<float>& b,
                        const CPoint<float>& c, float& wA, float& wB, float& wC)
{
    const float whole = Area(a, b, c);
    if (!(whole > 0))
    {
        const float da = (p - a).SquaredLength();
        const float db = (p - b).SquaredLength();
        const float dc = (p - c).SquaredLength();
        wA = da <= db && da <= dc ? 1.0f : 0.0f;
        wB = wA == 0 && db <= dc ? 1.0f : 0.0f;
        wC = wA == 0 && wB == 0 ? 1.0f : 0.0f;
        return;
    }
    wA = Area(p, b, c) / whole;
    wB = Area(p, a, c) / whole;
    // With a = (0,0,0), b = (1,0,0), c = (0,1,0) and p = (1,1,0), wA and wB are both 1 and wC is
    // -1.
    wC = 1 - wA - wB;
}
