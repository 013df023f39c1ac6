// Landmarks carried through a species average: the atlas scan of tests/data/average-peg and its moved copy
// (the same mesh moved by (0.3, -0.1, 0.2)), averaged as the Species Average dialog averages them at Low
// resolution; the atlas's landmarks transferred onto the average, then from the average onto a
// landmark-free copy of the moved scan. The average is the atlas's shape on other triangles, so every
// landmark must land where the atlas puts it (moved with the scan), within about 1% of the bunny's size.

#include "TransferTestAtlas.h"

#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using namespace TransferTestAtlas;

constexpr int kLowResolution = 50;

TEST(AverageTransferTest, LandmarksReachTheAverageAndFromItAMovedScanWhereTheAtlasPutsThem)
{
    StreamTest::TempFolder folder;
    const Scan atlas = ReadScan(kAtlas);
    const Scan moved = ReadScan(kMoved);
    ASSERT_FALSE(atlas.landmarks.empty());
    const CMesh average = AverageOfTheScans(folder.File(""), kLowResolution);
    ASSERT_GT(average.GetTriangleCount(), 0);
    const float size = Height(atlas.mesh);
    const float allowed = 0.011f * size; // about 1% of the height

    CMesh onto = average;
    const TransferOutcome first = TransferLandmarks(9, atlas.mesh, atlas.landmarks, onto, {},
                                                    {"atlas", "study average"}, folder.File(""));
    ASSERT_EQ(TransferOutcome::Status::Done, first.status) << first.why;
    ASSERT_EQ(atlas.landmarks.size(), first.landmarks.size());
    const std::vector<float> firstMisses =
        Misses(first.landmarks, atlas.landmarks, Toolbox::CVector<float>(0, 0, 0));
    std::printf("atlas onto the average: median %.5f, largest %.5f (1%% of the height %.5f)\n",
                Median(firstMisses), Largest(firstMisses), size / 100);

    CMesh target = moved.mesh;
    const TransferOutcome second = TransferLandmarks(9, average, first.landmarks, target, {},
                                                     {"study average", "moved"}, folder.File(""));
    ASSERT_EQ(TransferOutcome::Status::Done, second.status) << second.why;
    ASSERT_EQ(atlas.landmarks.size(), second.landmarks.size());
    const std::vector<float> secondMisses = Misses(second.landmarks, atlas.landmarks, kShift);
    std::printf("average onto the moved scan: median %.5f, largest %.5f\n", Median(secondMisses),
                Largest(secondMisses));
    EXPECT_LT(Largest(firstMisses), allowed);
    EXPECT_LT(Largest(secondMisses), allowed);
    EXPECT_FALSE(first.poorFit) << first.notes;
    EXPECT_FALSE(second.poorFit) << second.notes;
}

} // namespace
