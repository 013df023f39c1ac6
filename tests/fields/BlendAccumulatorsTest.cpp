#include "FieldTestMeshes.h"
#include "fields/BlendAccumulators.h"
#include "fields/SparseDistanceField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

using namespace FieldTestMeshes;

namespace
{

constexpr float kBox[6] = {-1.6f, 1.6f, -1.6f, 1.6f, -1.6f, 1.6f};
constexpr int kSize[3] = {9, 9, 9};

CMesh PaintedCube(std::uint8_t red)
{
    CMesh cube = Cube();
    cube.SetColored(true);
    for (int v = 0; v < 8; ++v)
    {
        std::uint8_t* c = cube.GetVertexColor(v);
        c[0] = red, c[1] = 0, c[2] = 100;
    }
    return cube;
}

// A horizontal square of side 6 at height z, one-sided band.
CMesh PlaneAt(float z)
{
    return MakeMesh({{-3, -3, z}, {3, -3, z}, {3, 3, z}, {-3, 3, z}}, {{0, 1, 2}, {0, 2, 3}});
}

std::unique_ptr<SparseDistanceField> FieldOf(const CMesh& mesh, float maximumDistance = 0.5f)
{
    auto field = std::make_unique<SparseDistanceField>();
    EXPECT_TRUE(field->ComputeForBlending(mesh, kBox, kSize, maximumDistance, 0.3f));
    return field;
}

// The field's squared distance at a node of its band.
float SquaredDistance(const SparseDistanceField& field, int x, int y, int z)
{
    const float d = field.GetDistanceGrid().Get(x, y, z);
    return d * d;
}

CBlendAccumulators Blend(const std::vector<std::pair<const CMesh*, float>>& meshes, float total,
                         int threads = 1)
{
    CBlendAccumulators sums;
    for (const auto& [mesh, weight] : meshes)
    {
        const auto field = FieldOf(*mesh);
        EXPECT_TRUE(AccumulateBlendField(sums, *field, weight, !mesh->IsColored(), nullptr, nullptr, threads));
    }
    EXPECT_TRUE(NormalizeBlendFields(sums, total, nullptr, threads));
    return sums;
}

} // namespace

TEST(BlendAccumulatorsTest, OneMeshOrTwoCopiesAtHalfGiveItsOwnFields)
{
    const CMesh cube = PaintedCube(200);
    const auto field = FieldOf(cube);
    const CBlendAccumulators one = Blend({{&cube, 1.0f}}, 1.0f);
    const CBlendAccumulators two = Blend({{&cube, 0.5f}, {&cube, 0.5f}}, 1.0f);
    int compared = 0;
    for (int z = 0; z < 9; ++z)
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
            {
                const bool reached = field->GetDistanceGrid().IsSet(x, y, z) &&
                                     field->GetClosestPointGrid().IsSet(x, y, z);
                for (const CBlendAccumulators* sums : {&one, &two})
                {
                    ASSERT_EQ(sums->weightSumGrid.IsSet(x, y, z), reached);
                    if (!reached)
                        continue;
                    ++compared;
                    EXPECT_FLOAT_EQ(sums->weightedSquaredDistanceGrid.Get(x, y, z), SquaredDistance(*field, x, y, z));
                    EXPECT_FLOAT_EQ(sums->weightedSeparationGrid.Get(x, y, z),
                                    field->GetSeparationGrid().Get(x, y, z));
                    const auto c = sums->weightedOffsetGrid.Get(x, y, z);
                    const auto& p = field->GetClosestPointGrid().Get(x, y, z);
                    const Toolbox::CVector<float> expected(p[0], p[1], p[2]);
                    EXPECT_NEAR((c - expected).Length(), 0, 1e-6);
                    // D: the offset turned out of the cube.
                    const auto side = field->GetSideGrid().Get(x, y, z);
                    const auto outward = c.Dot(side) >= 0 ? c : -c;
                    EXPECT_NEAR((sums->alignedOffsetGrid.Get(x, y, z) - outward).Length(), 0, 1e-6);
                    const Color colour = sums->weightedColorGrid.Get(x, y, z);
                    EXPECT_NEAR(colour.r, field->GetColorGrid().Get(x, y, z).r, 1e-9);
                    EXPECT_NEAR(colour.b, 100, 1e-9);
                }
            }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(two.weightedSeparationGrid.GetDefault(), 0.5f * 0.3f);
}

// Between two planes facing up, the offsets to them are opposite and cancel in C; turned out of each
// plane (up, by its normal) they add in D, which keeps its sum through the normalisation.
TEST(BlendAccumulatorsTest, OppositeOffsetsCancelInCButNotInTheOutwardSum)
{
    const CMesh above = PlaneAt(0.2f), below = PlaneAt(-0.2f);
    CBlendAccumulators sums;
    std::ostringstream log;
    ASSERT_TRUE(AccumulateBlendField(sums, *FieldOf(above), 0.5f, true, &log));
    ASSERT_TRUE(AccumulateBlendField(sums, *FieldOf(below), 0.5f, true, &log));
    EXPECT_EQ(log.str(), "Skipping color on this mesh\r\n***** Initializing the blended surfaceDef.\n"
                         "Skipping color on this mesh\r\n");
    // Node (4, 4, 4) lies at the origin, between the planes.
    ASSERT_TRUE(sums.weightSumGrid.IsSet(4, 4, 4));
    EXPECT_NEAR(sums.weightedOffsetGrid.Get(4, 4, 4).Length(), 0, 1e-6);
    ASSERT_TRUE(NormalizeBlendFields(sums, 1.0f));
    EXPECT_NEAR(sums.weightedOffsetGrid.Get(4, 4, 4).Length(), 0, 1e-6);
    EXPECT_NEAR(sums.alignedOffsetGrid.Get(4, 4, 4).z, 0.2, 1e-6);
    EXPECT_NEAR(sums.alignedOffsetGrid.Get(4, 4, 4).Length(), 0.2, 1e-6);
}

TEST(BlendAccumulatorsTest, ColoursAverageOverTheColouredMeshesOnly)
{
    // Two colourless meshes and one coloured, a third each: the colour is the coloured mesh's own.
    const CMesh coloured = PaintedCube(90);
    CMesh plain = Cube();
    plain.SetColored(false);
    const float third = 1.0f / 3;
    const CBlendAccumulators sums = Blend({{&plain, third}, {&coloured, third}, {&plain, third}}, 1.0f);
    const auto field = FieldOf(coloured);
    int checked = 0;
    for (int z = 0; z < 9; ++z)
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                if (sums.weightSumGrid.IsSet(x, y, z))
                {
                    ++checked;
                    EXPECT_NEAR(sums.weightedColorGrid.Get(x, y, z).b, 100, 1e-3);
                    EXPECT_NEAR(sums.weightedColorGrid.Get(x, y, z).r, field->GetColorGrid().Get(x, y, z).r,
                                1e-3);
                }
    EXPECT_GT(checked, 0);

    // Colourless meshes only: no node carries a colour.
    const CBlendAccumulators none = Blend({{&plain, 1.0f}}, 1.0f);
    ASSERT_TRUE(none.weightSumGrid.IsSet(4, 4, 7));
    EXPECT_EQ(none.weightedColorGrid.Get(4, 4, 7), Color());
    int coloredNodes = 0;
    none.weightedColorGrid.ForEachSet([&](int, int, int, const Color&) { ++coloredNodes; });
    EXPECT_EQ(0, coloredNodes);
}

TEST(BlendAccumulatorsTest, PartlyReachedNodesScaleUpAndZeroWeightNodesAreUnset)
{
    // Planes 0.8 apart with a band of 0.5: a node 0.3 from the first plane and 1.1 from the second sees
    // only the first, at weight 0.5, and is scaled to the full weight.
    const CMesh above = PlaneAt(1.2f), below = PlaneAt(-1.2f);
    const auto fieldAbove = FieldOf(above);
    const CBlendAccumulators sums = Blend({{&above, 0.5f}, {&below, 0.5f}}, 1.0f);
    // Node z index 8 is at 1.6, 0.4 above the top plane.
    ASSERT_TRUE(sums.weightSumGrid.IsSet(4, 4, 8));
    EXPECT_FLOAT_EQ(sums.weightSumGrid.Get(4, 4, 8), 0.5f);
    EXPECT_FLOAT_EQ(sums.weightedSquaredDistanceGrid.Get(4, 4, 8), SquaredDistance(*fieldAbove, 4, 4, 8));

    const CBlendAccumulators zero = Blend({{&above, 0.0f}}, 1.0f);
    EXPECT_FALSE(zero.weightSumGrid.IsSet(4, 4, 8));
    EXPECT_FALSE(zero.weightedSquaredDistanceGrid.IsSet(4, 4, 8));
}

// Added and rescaled on several threads, every node's sums and every block of every sum are what one thread
// gives: the meshes overlap partly, one is colourless, one has weight 0 where it alone reaches, and the
// planes reach nodes the cube does not.
TEST(BlendAccumulatorsTest, SeveralThreadsGiveTheSameSumsAsOne)
{
    const CMesh cube = PaintedCube(200), above = PlaneAt(1.2f), below = PlaneAt(-0.2f);
    CMesh plain = Cube();
    plain.SetColored(false);
    const std::vector<std::pair<const CMesh*, float>> meshes = {
        {&above, 0.0f}, {&cube, 0.2f}, {&plain, 0.25f}, {&below, 0.25f}};
    const CBlendAccumulators one = Blend(meshes, 1.0f, 1);
    for (int threads : {2, 4, 7})
    {
        const CBlendAccumulators many = Blend(meshes, 1.0f, threads);
        const auto same = [&](const auto& a, const auto& b)
        {
            EXPECT_EQ(a.GetPresentBlockCount(), b.GetPresentBlockCount()) << threads << " threads";
            for (int z = 0; z < 9; ++z)
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < 9; ++x)
                    {
                        ASSERT_EQ(a.GetFlags(x, y, z), b.GetFlags(x, y, z)) << threads << " threads";
                        const auto u = a.Get(x, y, z), v = b.Get(x, y, z);
                        ASSERT_EQ(std::memcmp(&u, &v, sizeof u), 0) << threads << " threads";
                    }
        };
        same(one.weightSumGrid, many.weightSumGrid);
        same(one.weightedSquaredDistanceGrid, many.weightedSquaredDistanceGrid);
        same(one.weightedSeparationGrid, many.weightedSeparationGrid);
        same(one.weightedOffsetGrid, many.weightedOffsetGrid);
        same(one.alignedOffsetGrid, many.alignedOffsetGrid);
        same(one.weightedColorGrid, many.weightedColorGrid);
        same(one.coloredWeightSumGrid, many.coloredWeightSumGrid);
        EXPECT_EQ(one.weightedSeparationGrid.GetDefault(), many.weightedSeparationGrid.GetDefault());
    }
}
