// Species averages of the bunny scan as a scientist makes them: the closed scan as the atlas, a copy cut
// open at its base, and a copy stretched 1.3 times along one axis, turned by 25 degrees and moved, paired
// through eight single points. Every average is one closed 2-manifold (one scan is closed) and lies over
// the atlas: its centroid and main axis are the atlas's, whatever pose the others have.

#include "AtlasFrameAverage.h"

#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

using AtlasFrameAverage::Copy;

namespace
{

class SpeciesAverageOverAtlasTest : public testing::TestWithParam<int>
{
protected:
    CMesh Average(const std::vector<Copy>& copies, int resolution) const
    {
        return scene.Average(copies, folder, resolution);
    }

    // One closed 2-manifold of one component, and its frame the atlas's.
    void ExpectClosedOverTheAtlas(const CMesh& average, float centroidShare, double degrees) const
    {
        const AtlasFrameAverage::Figures figures = AtlasFrameAverage::MeasureOverTheAtlas(scene, average);
        EXPECT_EQ(0, figures.counts.boundary);
        EXPECT_EQ(0, figures.counts.nonManifold);
        EXPECT_EQ(1, figures.counts.components);
        EXPECT_LT(figures.moved, centroidShare)
            << "centroid moved by " << figures.moved << " of the bunny's diagonal";
        EXPECT_LT(figures.turned, degrees) << "main axis turned by " << figures.turned << " degrees";
        std::cout << "[ figures  ] open edges " << figures.counts.boundary << ", non-manifold "
                  << figures.counts.nonManifold << ", components " << figures.counts.components
                  << ", centroid moved " << figures.moved << " of the diagonal, main axis turned "
                  << figures.turned << " degrees\n";
    }

    const AtlasFrameAverage::CBunnyScene scene;
    StreamTest::TempFolder temp;
    std::string folder = temp.File("");
};

} // namespace

// The dialog's Low and Medium: whether the average closes and keeps the atlas's frame does not hang on the
// lattice's spacing; bench/SpeciesAverageScansBench reports the figures at High and Very High.
INSTANTIATE_TEST_SUITE_P(Resolutions, SpeciesAverageOverAtlasTest, testing::Values(50, 150));

// Two specimens in one pose, one of them open at its base: the average is closed and where they are (the
// open scan's rim is capped, and the closed scan alone decides below it).
TEST_P(SpeciesAverageOverAtlasTest, TheClosedAndTheOpenScanAverageIntoAClosedSurfaceOverTheAtlas)
{
    ExpectClosedOverTheAtlas(Average({Copy::Open}, GetParam()), 0.01f, 3);
}

// The three scans of a species: the stretched, turned and moved copy does not move the average off the
// atlas; its stretch only widens the average, so the main axis may turn a little.
TEST_P(SpeciesAverageOverAtlasTest, ThreeScansOneStretchedTurnedAndMovedAverageOverTheAtlas)
{
    ExpectClosedOverTheAtlas(Average({Copy::Open, Copy::Stretched}, GetParam()), 0.04f, 12);
}

// The closed scan and its stretched, turned and moved copy.
TEST_P(SpeciesAverageOverAtlasTest, TheScanAndItsStretchedCopyAverageOverTheAtlas)
{
    ExpectClosedOverTheAtlas(Average({Copy::Stretched}, GetParam()), 0.03f, 12);
}
