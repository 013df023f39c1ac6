// Transferred points merged into a specimen that holds no landmarks, on the bunny atlas of
// tests/data/average-peg (single points, a curve, a patch and a flexible patch): read back from the
// specimen's stored landmarks, every point stands at the template's index, and every primitive names the
// template's points in the template's order.
#include "pluginhost/MergeTransferredPoints.h"

#include "landmarks/CLandmarkData.h"
#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

CLandmarkData ReadAtlas()
{
    CLandmarkData atlas;
    Toolbox::CFile file;
    bool newer = false;
    EXPECT_TRUE(file.Open(TESSOREL_TEST_DATA_DIR "/average-peg/lapin_atlas_été.ply.corr",
                          Toolbox::CGenericFile::kAccessRead));
    EXPECT_TRUE(atlas.Read(file, newer));
    atlas.SetModelName("lapin_atlas_été.ply");
    return atlas;
}

// The atlas point turned 30 degrees about y and moved, as a transfer onto a moved scan places it.
CLandmarkPoint Moved(const CLandmarkPoint& point)
{
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    CLandmarkPoint placed;
    const Toolbox::CPoint<float>& p = point.position;
    placed.position = Toolbox::CPoint<float>(c * p.x + s * p.z + 0.3f, p.y - 0.1f, -s * p.x + c * p.z + 0.2f);
    placed.normal = Toolbox::CVector<float>(c * point.normal.x + s * point.normal.z, point.normal.y,
                                            -s * point.normal.x + c * point.normal.z);
    return placed;
}

template <typename Primitive> std::vector<int> Indices(const Primitive& primitive)
{
    std::vector<int> indices;
    primitive.CollectPointIndices(indices);
    return indices;
}

TEST(MergeTransferredPointsTest, ANewTargetStoresEveryPointAndPrimitiveInTheTemplatesOrder)
{
    CLandmarkData atlas = ReadAtlas();
    ASSERT_GT(atlas.GetNumberOfCurves(), 0);
    ASSERT_GT(atlas.GetNumberOfPatches(), 0);
    ASSERT_GT(atlas.GetNumberOfFlexiblePatches(), 0);
    MergeTransferredPoints::CPlacedPoints placed;
    for (int i = 0; i < atlas.GetNumberOfPoints(); ++i)
        placed[i] = Moved(atlas.GetPoint(i));
    CLandmarkData target;
    target.SetModelName("target.ply");
    MergeTransferredPoints::Merge(atlas, target, placed, nullptr, false);

    Toolbox::CMemoryFile stored;
    ASSERT_TRUE(target.Write(stored));
    stored.Seek(0, Toolbox::CGenericFile::kSeekSet);
    CLandmarkData back;
    bool newer = false;
    ASSERT_TRUE(back.Read(stored, newer));

    ASSERT_EQ(atlas.GetNumberOfPoints(), back.GetNumberOfPoints());
    for (int i = 0; i < atlas.GetNumberOfPoints(); ++i)
        EXPECT_LT((back.GetPoint(i).position - placed[i].position).Length(), 1e-6f) << "point " << i;
    ASSERT_EQ(atlas.GetNumberOfSinglePoints(), back.GetNumberOfSinglePoints());
    for (int b = 0; b < atlas.GetNumberOfSinglePoints(); ++b)
        EXPECT_EQ(atlas.GetSinglePoint(b).GetPointIndex(), back.GetSinglePoint(b).GetPointIndex()) << b;
    ASSERT_EQ(atlas.GetNumberOfCurves(), back.GetNumberOfCurves());
    for (int b = 0; b < atlas.GetNumberOfCurves(); ++b)
        EXPECT_EQ(Indices(atlas.GetCurve(b)), Indices(back.GetCurve(b))) << "curve " << b;
    ASSERT_EQ(atlas.GetNumberOfPatches(), back.GetNumberOfPatches());
    for (int b = 0; b < atlas.GetNumberOfPatches(); ++b)
        EXPECT_EQ(Indices(atlas.GetPatch(b)), Indices(back.GetPatch(b))) << "patch " << b;
    ASSERT_EQ(atlas.GetNumberOfFlexiblePatches(), back.GetNumberOfFlexiblePatches());
    for (int b = 0; b < atlas.GetNumberOfFlexiblePatches(); ++b)
        EXPECT_EQ(Indices(atlas.GetFlexiblePatch(b)), Indices(back.GetFlexiblePatch(b)))
            << "flexible patch " << b;
}

} // namespace
