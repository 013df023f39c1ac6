#include "toolbox/MeasureMirrorFit.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CSimplePointSet.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kMinimumPairs = 4;
constexpr float kNoise = 0.05f;        // of the atlas's size: a smaller misfit is never called a mirror
constexpr float kFarBetter = 1 / 3.0f; // the mirrored misfit at most this share of the direct one

// The paired rows of both sets, the rest dropped, so that the fits see the same points.
void Pair(const CSimplePointSet& specimen, const CSimplePointSet& atlas, CSimplePointSet& a,
          CSimplePointSet& b)
{
    const int n = std::min(specimen.GetCount(), atlas.GetCount());
    for (int i = 0; i < n; ++i)
        if (!specimen.IsMissing(i) && !atlas.IsMissing(i))
        {
            a.AddPoint(*specimen.GetPoint(i), false, 0);
            b.AddPoint(*atlas.GetPoint(i), false, 0);
        }
}

// Root-mean-square distance of source from target after the best rigid fit; -1 when it cannot be fitted.
float RigidMisfit(const CSimplePointSet& source, const CSimplePointSet& target)
{
    CHornAlignment fit;
    if (!fit.Compute(source, target))
        return -1;
    CSimplePointSet moved;
    fit.Transform(source, moved);
    double sum = 0;
    for (int i = 0; i < target.GetCount(); ++i)
    {
        const double d = moved.GetPoint(i)->Distance(*target.GetPoint(i));
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum / target.GetCount()));
}

} // namespace

bool CMirrorFit::IsMirrorImage() const
{
    return pairs >= kMinimumPairs && direct >= kNoise * atlasSize && mirrored >= 0 &&
           mirrored <= kFarBetter * direct;
}

CMirrorFit MeasureMirrorFit(const CSimplePointSet& specimen, const CSimplePointSet& atlas)
{
    CMirrorFit fit;
    CSimplePointSet a, b;
    Pair(specimen, atlas, a, b);
    fit.pairs = a.GetCount();
    if (fit.pairs < 3)
        return fit;
    float spread = 0, specimenSpread = 0;
    Toolbox::CPoint<float> centroid, specimenCentroid;
    b.GetCentroidAndSpread(spread, centroid);
    a.GetCentroidAndSpread(specimenSpread, specimenCentroid);
    fit.atlasSize = std::sqrt(spread);
    // Fits compare shapes, not sizes: a juvenile, or a scan in other units, is brought to the atlas's size
    // first, so that its misfit is that of its shape alone (as mirrored, when it is a mirror image).
    if (specimenSpread > 0 && spread > 0)
    {
        fit.sizeRatio = std::sqrt(specimenSpread / spread);
        a.ScaleAbout(1 / fit.sizeRatio, specimenCentroid);
    }
    fit.direct = RigidMisfit(a, b);
    for (int i = 0; i < a.GetCount(); ++i)
        a.GetPoint(i)->x = -a.GetPoint(i)->x;
    fit.mirrored = RigidMisfit(a, b);
    return fit;
}
