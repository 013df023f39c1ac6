#include "toolbox/CSortedTriangleBatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Three triangles in planes z = 0, z = -5 and z = -10 (two triangles at -10 share their distance).
struct Layers
{
    std::vector<float> positions = {0,  0, 0, 1,  0, 0, 0,   1, 0, 0,   0, -5, 1,  0,
                                    -5, 0, 1, -5, 0, 0, -10, 1, 0, -10, 0, 1,  -10};
    std::vector<float> normals = std::vector<float>(27, 0.0f);
    std::vector<std::uint32_t> triangles = {0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 8, 7};
};

std::vector<std::uint32_t> SortedFrom(const CSortedTriangleBatch& batch)
{
    const std::uint32_t* indices = batch.GetSortedIndices();
    return std::vector<std::uint32_t>(indices, indices + 3 * batch.GetSortedTriangleCount());
}

} // namespace

TEST(CSortedTriangleBatchTest, FarthestTriangleComesFirstAndTiesKeepTheirOrder)
{
    const Layers layers;
    CSortedTriangleBatch batch;
    batch.Append(layers.positions.data(), layers.normals.data(), nullptr, 9, layers.triangles.data(), 4);
    EXPECT_TRUE(batch.IsDirty());
    batch.Sort(Toolbox::CPoint<float>(0, 0, 10));
    EXPECT_FALSE(batch.IsDirty());
    EXPECT_EQ((std::vector<std::uint32_t>{6, 7, 8, 6, 8, 7, 3, 4, 5, 0, 1, 2}), SortedFrom(batch));
    batch.Sort(Toolbox::CPoint<float>(0, 0, -20));
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 8, 7}), SortedFrom(batch));
}

TEST(CSortedTriangleBatchTest, AppendedMeshesShareOneSortAndTakeColours)
{
    const Layers layers;
    const std::vector<float> colors(36, 0.5f);
    CSortedTriangleBatch batch;
    batch.Append(layers.positions.data(), layers.normals.data(), nullptr, 3, layers.triangles.data(), 1);
    batch.Append(layers.positions.data() + 9, layers.normals.data(), colors.data(), 3,
                 layers.triangles.data(), 1);
    EXPECT_EQ(6, batch.GetVertexCount());
    EXPECT_EQ(2, batch.GetTriangleCount());
    EXPECT_FLOAT_EQ(1.0f, batch.GetRecords()[0]) << "default colour for the first mesh";
    EXPECT_FLOAT_EQ(0.5f, batch.GetRecords()[3 * CSortedTriangleBatch::kRecordFloats]);
    EXPECT_FLOAT_EQ(-5.0f, batch.GetRecords()[3 * CSortedTriangleBatch::kRecordFloats + 9]);
    batch.Sort(Toolbox::CPoint<float>(0, 0, 10));
    EXPECT_EQ((std::vector<std::uint32_t>{3, 4, 5, 0, 1, 2}), SortedFrom(batch));
    batch.Reset();
    EXPECT_EQ(0, batch.GetVertexCount());
    EXPECT_EQ(0, batch.GetSortedTriangleCount());
    EXPECT_TRUE(batch.IsDirty());
}
