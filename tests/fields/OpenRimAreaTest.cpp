// How open aligned scans are (OpenRimArea), measured on the bunny cut at its base and its copy cut a known
// number of voxels higher: the strip of wall between their rims, in square voxels of the lattice.

#include "fields/OpenRimArea.h"
#include "morphometrics/RimEdges.h"
#include "morphometrics/ScanAverage.h"
#include "toolbox/CMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The species average's band, which sets the lattice's padding.
constexpr float kBandScale = 0.1f;

// The length of mesh's open rim.
double RimLength(const CMesh& mesh)
{
    double length = 0;
    for (const CRimEdge& edge : RimEdges(mesh))
        length += (edge.b - edge.a).Length();
    return length;
}

// The bunny cut at a tenth of its height, and its copy cut apart voxels of the lattice at resolution 150
// higher: each rim lies apart voxels or a little more (the wall slopes) from the other, so the area is the
// two rims' length times that gap, within the wall's slope. Closed scans, or one open scan beside a closed
// one, leave no strip between rims. At 299, voxels half as large, the same scans measure four times as many.
TEST(OpenRimAreaTest, TheStripBetweenScansCutApartGrowsWithTheGap)
{
    const CMesh bunny = ScanAverage::LoadBunny();
    float low = 1e9f, high = -1e9f, left = 1e9f, right = -1e9f;
    for (int v = 0; v < bunny.GetVertexCount(); ++v)
    {
        low = std::min(low, bunny.GetVertex(v).y), high = std::max(high, bunny.GetVertex(v).y);
        left = std::min(left, bunny.GetVertex(v).x), right = std::max(right, bunny.GetVertex(v).x);
    }
    const float voxel = 1.4f * (right - left) / 149, cut = low + 0.1f * (high - low);
    const CMesh atlas = ScanAverage::OpenBelow(bunny, cut);
    for (const float apart : {8.0f, 16.0f, 30.0f})
    {
        SCOPED_TRACE(std::to_string(apart) + " voxels apart");
        const CMesh copy = ScanAverage::OpenBelow(bunny, cut + apart * voxel);
        const double rims = (RimLength(atlas) + RimLength(copy)) / voxel;
        const float area = OpenRimArea({atlas, copy}, 150, kBandScale);
        EXPECT_GE(area, 0.9 * rims * apart);
        EXPECT_LE(area, 1.5 * rims * apart);
        EXPECT_NEAR(4 * area, OpenRimArea({atlas, copy}, 299, kBandScale), 0.01 * area);
    }
    EXPECT_EQ(0, OpenRimArea({bunny, bunny}, 150, kBandScale));
    EXPECT_EQ(0, OpenRimArea({atlas, bunny}, 150, kBandScale));
}
} // namespace
