// How open aligned scans are (OpenRimAreas), measured on the bunny cut at its base and its copy cut a known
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

// The bunny's lowest and highest y, and the lattice's voxel at resolution 150 (the box padded to 1.4 times
// its width).
struct CBunnyFrame
{
    float low = 1e9f, high = -1e9f, voxel = 0;

    explicit CBunnyFrame(const CMesh& bunny)
    {
        float left = 1e9f, right = -1e9f;
        for (int v = 0; v < bunny.GetVertexCount(); ++v)
        {
            low = std::min(low, bunny.GetVertex(v).y), high = std::max(high, bunny.GetVertex(v).y);
            left = std::min(left, bunny.GetVertex(v).x), right = std::max(right, bunny.GetVertex(v).x);
        }
        voxel = 1.4f * (right - left) / 149;
    }
};

// The bunny cut at a tenth of its height, and its copy cut apart voxels of the lattice at resolution 150
// higher: each rim lies apart voxels or a little more (the wall slopes) from the other, so the area is the
// two rims' length times that gap, within the wall's slope. Closed scans, or one open scan beside a closed
// one, leave no strip between rims. At 299, voxels half as large, the same scans measure four times as many.
TEST(OpenRimAreaTest, TheStripBetweenScansCutApartGrowsWithTheGap)
{
    const CMesh bunny = ScanAverage::LoadBunny();
    const CBunnyFrame frame(bunny);
    const float voxel = frame.voxel, cut = frame.low + 0.1f * (frame.high - frame.low);
    const CMesh atlas = ScanAverage::OpenBelow(bunny, cut);
    for (const float apart : {8.0f, 16.0f, 30.0f})
    {
        SCOPED_TRACE(std::to_string(apart) + " voxels apart");
        const CMesh copy = ScanAverage::OpenBelow(bunny, cut + apart * voxel);
        const double rims = (RimLength(atlas) + RimLength(copy)) / voxel;
        const COpenRimAreas areas = OpenRimAreas({atlas, copy}, 150, kBandScale);
        const float area = areas.between;
        EXPECT_GE(area, 0.9 * rims * apart);
        EXPECT_LE(area, 1.5 * rims * apart);
        EXPECT_NEAR(4 * area, OpenRimAreas({atlas, copy}, 299, kBandScale).between, 0.01 * area);
        // The lower rim is open in both scans; the upper one has the atlas's wall across it.
        const double lower = RimLength(atlas) / voxel * apart;
        EXPECT_GE(areas.shared, 0.9 * lower);
        EXPECT_LE(areas.shared, 1.5 * lower);
    }
    for (const auto& [scans, label] :
         {std::pair<std::vector<CMesh>, const char*>{{bunny, bunny}, "closed"}, {{atlas, bunny}, "one open"}})
    {
        SCOPED_TRACE(label);
        const COpenRimAreas areas = OpenRimAreas(scans, 150, kBandScale);
        EXPECT_EQ(0, areas.between);
        EXPECT_EQ(0, areas.shared);
    }
}

// A hole 10 voxels across in one scan and a cut in another, the third closed: the rims lie far apart, so the
// strip between them is large, but every hole has another scan's wall across it, so no opening is shared.
TEST(OpenRimAreaTest, AHoleOrACutOnlyOneScanHasIsNoSharedOpening)
{
    const CMesh bunny = ScanAverage::LoadBunny();
    const CBunnyFrame frame(bunny);
    const float voxel = frame.voxel;
    const CMesh cut = ScanAverage::OpenBelow(bunny, frame.low + 0.1f * (frame.high - frame.low));
    int top = 0;
    for (int v = 0; v < bunny.GetVertexCount(); ++v)
        top = bunny.GetVertex(v).y > bunny.GetVertex(top).y ? v : top;
    const CMesh holed = ScanAverage::Punch(bunny, {bunny.GetVertex(top)}, 5 * voxel); // a hole at the top
    const COpenRimAreas areas = OpenRimAreas({cut, holed, bunny}, 150, kBandScale);
    EXPECT_GT(areas.between, 10 * RimLength(cut) / voxel);
    EXPECT_EQ(0, areas.shared);
}
} // namespace
