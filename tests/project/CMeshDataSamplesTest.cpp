// Sample points of curves and patches on a specimen's surface: parameters, projection, missing points and
// the flags of samples that stand on landmark points owned by other primitives.

#include "project/CMeshData.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CPlyFile.h"

#include <gtest/gtest.h>

using CMeshBlend::CMeshData;
using Ray = Toolbox::CRay<float>;

namespace
{

constexpr float kTolerance = 1e-5f;

// A specimen whose surface is the square [-10, 10]^2 in the plane z = 0, with its search built, and
// landmark points placed one unit above the plane, their normals pointing up.
class CMeshDataSamplesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string ply =
            "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
            "property float z\nelement face 2\nproperty list uchar int vertex_indices\n"
            "end_header\n-10 -10 0\n10 -10 0\n10 10 0\n-10 10 0\n3 0 1 2\n3 0 2 3\n";
        Toolbox::CMemoryFile file;
        file.Assign(ply.data(), ply.size());
        std::string error;
        ASSERT_TRUE(CPlyFile::Read(file, specimen.GetMesh(), false, CProgressManager(), error)) << error;
        specimen.GetMeshSearch().Build(specimen.GetMesh());
    }
    int Point(float x, float y, bool missing = false, bool selected = false)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(x, y, 1);
        point.normal = Toolbox::CVector<float>(0, 0, 1);
        point.missing = missing;
        point.selected = selected;
        return Landmarks().FindOrAddPoint(point, -1);
    }
    // A patch of nine points on the grid x in {0, 1, 2} (rows), y in {0, 1, 2} (columns).
    int Patch()
    {
        CPatch::CIndexGrid grid{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                grid[static_cast<std::size_t>(3 * r + c)] =
                    Point(static_cast<float>(r), static_cast<float>(c));
        patchPoints = grid;
        return Landmarks().AddPatch(grid);
    }
    CLandmarkData& Landmarks() { return specimen.GetLandmarks(); }
    static std::vector<int> Flagged(const CPrimitivePoints& points)
    {
        std::vector<int> indices;
        for (std::size_t i = 0; i < points.sharedFlags.size(); ++i)
            if (points.sharedFlags[i])
                indices.push_back(static_cast<int>(i));
        return indices;
    }

    CMeshData specimen;
    CPatch::CIndexGrid patchPoints{};
};

void ExpectRay(const Ray& ray, float x, float y, float z, float dz)
{
    EXPECT_NEAR(x, ray.origin.x, kTolerance);
    EXPECT_NEAR(y, ray.origin.y, kTolerance);
    EXPECT_NEAR(z, ray.origin.z, kTolerance);
    EXPECT_NEAR(dz, ray.direction.z, kTolerance);
}

} // namespace

TEST_F(CMeshDataSamplesTest, CurveSamplesPassThroughItsPointsAndLieOnTheSurface)
{
    const int curve = Landmarks().AddCurve(Point(0, 0), Point(1, 1), Point(2, 0));
    CPrimitivePoints result;
    CPrimitivePoints second;
    ASSERT_TRUE(
        specimen.ComputeCurvePoints(curve, false, result, nullptr, Landmarks(), curve, 3, false, &second));
    ASSERT_EQ(3u, second.samples.size());
    ExpectRay(second.samples[0], 0, 0, 1, -1);
    ExpectRay(second.samples[1], 1, 1, 1, -1);
    ExpectRay(second.samples[2], 2, 0, 1, -1);
    // Cast down onto the plane, with the plane's unit normal.
    ExpectRay(result.samples[1], 1, 1, 0, 1);
    EXPECT_EQ((std::vector<bool>{false, false, false}), result.sharedFlags);
    ASSERT_TRUE(
        specimen.ComputeCurvePoints(curve, true, result, nullptr, Landmarks(), curve, 5, false, &second));
    ExpectRay(second.samples[2], 1, 1, 1, -1);
    ExpectRay(second.samples[0], 2, 0, 1, -1);
    ExpectRay(second.samples[4], 0, 0, 1, -1);
}

TEST_F(CMeshDataSamplesTest, SampleCountsBelowTwo)
{
    const int curve = Landmarks().AddCurve(Point(0, 0), Point(1, 1), Point(2, 0));
    struct Case
    {
        int count;
        std::size_t samples;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{-4, 0}})
    {
        SCOPED_TRACE(c.count);
        CPrimitivePoints result;
        CPrimitivePoints second;
        ASSERT_TRUE(specimen.ComputeCurvePoints(curve, false, result, nullptr, Landmarks(), curve, c.count,
                                                false, &second));
        ASSERT_EQ(c.samples, result.samples.size());
        EXPECT_EQ(c.samples, result.sharedFlags.size());
        if (c.samples == 1)
            ExpectRay(second.samples[0], 1, 1, 1, -1);
        const int patch = Patch();
        ASSERT_TRUE(specimen.ComputePatchPoints(patch, false, 0, result, nullptr, Landmarks(), patch, c.count,
                                                3, false, &second));
        EXPECT_EQ(c.samples * 3, result.samples.size());
        if (c.samples == 1)
            ExpectRay(second.samples[0], 1, 0, 1, -1); // u = 0.5 on the first row of v
    }
}

TEST_F(CMeshDataSamplesTest, CurveFlagsFollowTheOwnersOfTheReferencePoints)
{
    const int start = Point(0, 0);
    Landmarks().AddSinglePoint(start);
    const int curve = Landmarks().AddCurve(start, Point(1, 1), Point(2, 0));
    struct Case
    {
        int count;
        bool noFlags;
        std::vector<int> flagged;
    };
    for (const Case& c : {Case{5, false, {0}}, Case{4, false, {0}}, Case{5, true, {}}})
    {
        SCOPED_TRACE(c.count);
        CPrimitivePoints result;
        ASSERT_TRUE(specimen.ComputeCurvePoints(curve, false, result, nullptr, Landmarks(), curve, c.count,
                                                c.noFlags, nullptr));
        EXPECT_EQ(c.flagged, Flagged(result));
    }
    // Reversed, the flags still refer to the reference curve's start.
    CPrimitivePoints reversed;
    ASSERT_TRUE(
        specimen.ComputeCurvePoints(curve, true, reversed, nullptr, Landmarks(), curve, 5, false, nullptr));
    EXPECT_EQ(std::vector<int>{0}, Flagged(reversed));
    // A second curve through the middle point: the first curve owns it, so only the second flags it.
    const int other =
        Landmarks().AddCurve(Point(5, 5), Landmarks().GetCurve(curve).GetPointIndex(1), Point(6, 6));
    CPrimitivePoints second;
    ASSERT_TRUE(
        specimen.ComputeCurvePoints(other, false, second, nullptr, Landmarks(), other, 5, false, nullptr));
    EXPECT_EQ(std::vector<int>{2}, Flagged(second));
    ASSERT_TRUE(
        specimen.ComputeCurvePoints(other, false, second, nullptr, Landmarks(), other, 4, false, nullptr));
    EXPECT_EQ(std::vector<int>{}, Flagged(second));
}

TEST_F(CMeshDataSamplesTest, MissingPointsGiveZeroOrUnprojectedSamples)
{
    const int unselected = Landmarks().AddCurve(Point(0, 0), Point(1, 1, true), Point(2, 0));
    const int selected = Landmarks().AddCurve(Point(3, 0), Point(4, 1, true, true), Point(5, 0));
    CPrimitivePoints result;
    ASSERT_TRUE(specimen.ComputeCurvePoints(unselected, false, result, nullptr, Landmarks(), unselected, 4,
                                            false, nullptr));
    EXPECT_TRUE(result.zero);
    ASSERT_EQ(4u, result.samples.size());
    for (const Ray& sample : result.samples)
        ExpectRay(sample, 0, 0, 0, 0);
    ASSERT_TRUE(specimen.ComputeCurvePoints(selected, false, result, nullptr, Landmarks(), selected, 3, false,
                                            nullptr));
    EXPECT_FALSE(result.zero);
    ExpectRay(result.samples[1], 4, 1, 1, -1);
    // An incomplete curve answers false and leaves earlier samples alone.
    std::vector<int> orphans;
    Landmarks().ClearCurve(selected, orphans);
    EXPECT_FALSE(specimen.ComputeCurvePoints(selected, false, result, nullptr, Landmarks(), selected, 3,
                                             false, nullptr));
    EXPECT_EQ(3u, result.samples.size());
}

TEST_F(CMeshDataSamplesTest, PatchSamplesAndTheirFlags)
{
    const int patch = Patch();
    // Single points own the corner (0, 2) and the whole edge r = 2 (points (2, 0), (2, 1), (2, 2)).
    for (int k : {2, 6, 7, 8})
        Landmarks().AddSinglePoint(patchPoints[static_cast<std::size_t>(k)]);
    CPrimitivePoints result;
    CPrimitivePoints second;
    ASSERT_TRUE(specimen.ComputePatchPoints(patch, false, 0, result, nullptr, Landmarks(), patch, 5, 7, false,
                                            &second));
    ASSERT_EQ(35u, result.samples.size());
    // Sample j * 5 + i lies at u = i / 4 (x), v = j / 6 (y), cast onto the plane keeping its direction.
    ExpectRay(second.samples[30], 0, 2, 1, -1);
    ExpectRay(result.samples[30], 0, 2, 0, -1);
    ExpectRay(second.samples[2 * 5 + 3], 1.5f, 2.0f / 3, 1, -1);
    std::vector<int> expected = {30};
    for (int j = 0; j < 7; ++j)
        expected.push_back(j * 5 + 4); // every sample with u = 1 (the owned edge r = 2)
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Flagged(result));
    EXPECT_EQ(result.sharedFlags, second.sharedFlags);
    // With four samples along u the edge middles (1, 0) and (1, 2) have no sample: owning (1, 0) flags
    // nothing. Flagged: (0, 1) at i 0, j 1; (0, 2) at i 0, j 2; the edge r = 2 at i = 3.
    Landmarks().AddSinglePoint(patchPoints[1]);
    Landmarks().AddSinglePoint(patchPoints[3]);
    ASSERT_TRUE(specimen.ComputePatchPoints(patch, false, 0, result, nullptr, Landmarks(), patch, 4, 3, false,
                                            nullptr));
    EXPECT_EQ((std::vector<int>{3, 4, 7, 8, 11}), Flagged(result));
    ASSERT_TRUE(specimen.ComputePatchPoints(patch, false, 0, result, nullptr, Landmarks(), patch, 5, 7, true,
                                            nullptr));
    EXPECT_EQ(std::vector<int>{}, Flagged(result));
    EXPECT_FALSE(specimen.ComputePatchPoints(patch + 1, false, 0, result, nullptr, Landmarks(), patch, 5, 7,
                                             false, nullptr));
    EXPECT_EQ(35u, result.samples.size());
}

TEST_F(CMeshDataSamplesTest, BorrowedSearchIsUsedWhenSet)
{
    CMesh high;
    const std::string ply = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                            "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                            "end_header\n-50 -50 -3\n50 -50 -3\n0 50 -3\n3 0 1 2\n";
    Toolbox::CMemoryFile file;
    file.Assign(ply.data(), ply.size());
    std::string error;
    ASSERT_TRUE(CPlyFile::Read(file, high, false, CProgressManager(), error)) << error;
    CMeshSearch shared;
    shared.Build(high);
    specimen.SetOverrideSearch(&shared);
    const int curve = Landmarks().AddCurve(Point(0, 0), Point(1, 1), Point(2, 0));
    CPrimitivePoints result;
    ASSERT_TRUE(
        specimen.ComputeCurvePoints(curve, false, result, nullptr, Landmarks(), curve, 3, false, nullptr));
    EXPECT_NEAR(-3, result.samples[1].origin.z, kTolerance);
}

// A surface with a hole under a sample (a cut through a scan) over another part 20 units below: the curve's
// and the patch's sample over the hole keep their places on the curve and the patch, as on a miss, rather
// than landing on the part below through the hole; the samples beside the hole lie on the surface.
TEST(CMeshDataSamplesHoleTest, ASampleOverAHoleDoesNotLandOnAnotherPartThroughIt)
{
    // The plane z = 0 on the grid x, y in {-10, 1, 3, 10} less its middle cell, facing up, and the square
    // [-10, 10]^2 at z = -20 facing up.
    std::string ply =
        "ply\nformat ascii 1.0\nelement vertex 20\nproperty float x\nproperty float y\n"
        "property float z\nelement face 18\nproperty list uchar int vertex_indices\nend_header\n";
    const float lines[] = {-10, 1, 3, 10};
    const float rows[] = {-10, -1, 1, 10};
    for (const float y : rows)
        for (const float x : lines)
            ply += std::to_string(x) + " " + std::to_string(y) + " 0\n";
    ply += "-10 -10 -20\n10 -10 -20\n10 10 -20\n-10 10 -20\n";
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (i != 1 || j != 1)
            {
                const int a = 4 * j + i, b = a + 1, c = a + 5, d = a + 4;
                ply += "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n3 " +
                       std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
            }
    ply += "3 16 17 18\n3 16 18 19\n";
    CMeshData specimen;
    Toolbox::CMemoryFile file;
    file.Assign(ply.data(), ply.size());
    std::string error;
    ASSERT_TRUE(CPlyFile::Read(file, specimen.GetMesh(), false, CProgressManager(), error)) << error;
    specimen.GetMeshSearch().Build(specimen.GetMesh());
    CLandmarkData& landmarks = specimen.GetLandmarks();
    const auto point = [&](float x, float y)
    {
        CLandmarkPoint p;
        p.position = Toolbox::CPoint<float>(x, y, 0);
        p.normal = Toolbox::CVector<float>(0, 0, 1);
        return landmarks.FindOrAddPoint(p, -1);
    };
    // The curve's samples at x = -4, -2, 0, 2 (over the hole) and 4.
    const int curve = landmarks.AddCurve(point(-4, 0), point(0, 0), point(4, 0));
    CPrimitivePoints result;
    ASSERT_TRUE(
        specimen.ComputeCurvePoints(curve, false, result, nullptr, landmarks, curve, 5, false, nullptr));
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(-4.0f + 2 * i, result.samples[static_cast<std::size_t>(i)].origin.x, kTolerance);
        EXPECT_NEAR(0.0f, result.samples[static_cast<std::size_t>(i)].origin.z, kTolerance);
    }
    // The patch's points on x in {0, 2, 4} (its middle point over the hole), y in {-2, 0, 2}.
    CPatch::CIndexGrid grid{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid[static_cast<std::size_t>(3 * r + c)] = point(2.0f * r, 2.0f * c - 2);
    const int patch = landmarks.AddPatch(grid);
    ASSERT_TRUE(specimen.ComputePatchPoints(patch, false, 0, result, nullptr, landmarks, patch, 3, 3, false,
                                            nullptr));
    ASSERT_EQ(9u, result.samples.size());
    for (const Ray& sample : result.samples)
        EXPECT_NEAR(0.0f, sample.origin.z, kTolerance) << sample.origin.x << ", " << sample.origin.y;
}
