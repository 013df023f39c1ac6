/*
 * Keeps the dense sample lists in step with a specimen's coordinates: scaling and moving act on
 * SlideCurves alone, while UsePoints and PrimitiveCount change just in Clear.
 */
#include "project/CUsePointSets.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/ScalePointsAbout.h"

void CUsePointSets::Clear()
{
    UsePoints.clear();
    SlideCurves.clear();
    PrimitiveCount = 0;
}

void CUsePointSets::Scale(float s, const Toolbox::CPoint<float>& centre)
{
    for (auto& curve : SlideCurves)
        ScalePointsAbout(curve, s, centre);
}

void CUsePointSets::Transform(const CHornAlignment& alignment)
{
    for (auto& curve : SlideCurves)
    {
        // A separate list takes the result, so the call does not read and write the same curve.
        std::vector<Toolbox::CPoint<float>> moved;
        alignment.TransformPoints(curve, moved);
        curve = std::move(moved);
    }
}
