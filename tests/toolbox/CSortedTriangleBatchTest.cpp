/*
 * Checks a batch that gathers triangle meshes and orders their triangles from far to near as seen
 * from an eye point. Vertices are kept as records of ten floats, either copied in by Append or
 * read in place from an owner's array by View. Append and Reset leave the batch dirty, and Sort
 * produces the index list that the tests compare.
 */
#include "toolbox/CSortedTriangleBatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Three triangles in planes z = 0, z = -5 and z = -10 (two triangles at -10 share their distance).
struct Layers
{
    // Vertices 0 to 2 lie at z = 0, 3 to 5 at z = -5 and 6 to 8 at z = -10.
    std::vector<float> positions = {0,  0, 0, 1,  0, 0, 0,   1, 0, 0,   0, -5, 1,  0,
                                    -5, 0, 1, -5, 0, 0, -10, 1, 0, -10, 0, 1,  -10};
    std::vector<float> normals = std::vector<float>(27, 0.0f);
    // The last two triangles use the same corners in a different order, so they tie in distance
    // but can be told apart in the sorted list.
    std::vector<std::uint32_t> triangles = {0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 8, 7};
};

// The layers as GL_C4F_N3F_V3F records: grey, normal (0, 0, 1).
std::vector<float> RecordsOf(const Layers& layers)
{
    std::vector<float> records;
    for (std::size_t v = 0; v < layers.positions.size() / 3; ++v)
    {
        // Four colour values and three normal values come before the position, which puts z at
        // offset 9 of a record.
        records.insert(records.end(), {0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f});
        records.insert(records.end(), layers.positions.begin() + 3 * v, layers.positions.begin() + 3 * v + 3);
    }
    return records;
}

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
    // From z = 10 the layers are 10, 15 and 20 away.
    batch.Sort(Toolbox::CPoint<float>(0, 0, 10));
    EXPECT_FALSE(batch.IsDirty());
    EXPECT_EQ((std::vector<std::uint32_t>{6, 7, 8, 6, 8, 7, 3, 4, 5, 0, 1, 2}), SortedFrom(batch));
    batch.Sort(Toolbox::CPoint<float>(0, 0, -20));
    // From the other side the layers change places, but 6, 7, 8 still precedes 6, 8, 7. Merely
    // reversing the previous list would swap them.
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 8, 7}), SortedFrom(batch));
}

TEST(CSortedTriangleBatchTest, AppendedMeshesShareOneSortAndTakeColours)
{
    const Layers layers;
    const std::vector<float> colors(36, 0.5f);
    CSortedTriangleBatch batch;
    batch.Append(layers.positions.data(), layers.normals.data(), nullptr, 3, layers.triangles.data(), 1);
    // The second mesh is the layer at z = -5, and its triangle is again given as 0, 1, 2. Indices
    // count from the start of their own mesh, so the batch moves them up by the 3 vertices already
    // present, to 3, 4, 5.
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

// A viewed mesh is sorted and drawn from its owner's records (colours written there show at once); a mesh
// appended after it is sorted with it, from a copy that no longer follows the owner.
TEST(CSortedTriangleBatchTest, ViewedRecordsAreReadInPlaceUntilAMeshIsAppended)
{
    const Layers layers;
    std::vector<float> records = RecordsOf(layers);
    CSortedTriangleBatch batch;
    batch.View(records.data(), 9, layers.triangles.data(), 4);
    EXPECT_TRUE(batch.IsViewing(records.data()));
    EXPECT_EQ(records.data(), batch.GetRecords());
    EXPECT_EQ(9, batch.GetVertexCount());
    batch.Sort(Toolbox::CPoint<float>(0, 0, 10));
    EXPECT_EQ((std::vector<std::uint32_t>{6, 7, 8, 6, 8, 7, 3, 4, 5, 0, 1, 2}), SortedFrom(batch));
    // Offset 3 is the last colour value of vertex 0. It is written to the owner's array after the
    // view was made and must be visible through the batch.
    records[3] = 0.25f;
    batch.ReplaceColors(nullptr);
    EXPECT_FLOAT_EQ(0.25f, batch.GetRecords()[3]) << "the owner's colour, not the default one";

    const std::vector<float> far = {0, 0, -20, 1, 0, -20, 0, 1, -20};
    // One contiguous array is needed for both meshes, so the view ends here and its 9 vertices are
    // copied along with the 3 new ones.
    batch.Append(far.data(), layers.normals.data(), nullptr, 3, layers.triangles.data(), 1);
    EXPECT_FALSE(batch.IsViewing(records.data()));
    EXPECT_EQ(12, batch.GetVertexCount());
    EXPECT_EQ(5, batch.GetTriangleCount());
    records[3] = 0.75f;
    EXPECT_FLOAT_EQ(0.25f, batch.GetRecords()[3]) << "the viewed mesh was copied";
    EXPECT_FLOAT_EQ(-20.0f, batch.GetRecords()[11 * CSortedTriangleBatch::kRecordFloats + 9]);
    batch.Sort(Toolbox::CPoint<float>(0, 0, 10));
    // The appended triangle is 30 away, farther than the others, and its indices moved up by 9.
    EXPECT_EQ((std::vector<std::uint32_t>{9, 10, 11, 6, 7, 8, 6, 8, 7, 3, 4, 5, 0, 1, 2}), SortedFrom(batch));
}
