/*
 * Builds small fixture meshes, runs CMesh's update, bounds, one-ring and interpolation code on
 * them and compares the outcome with values worked out by hand. Progress is observed through two
 * callbacks that write into a ProgressLog handed over as a void pointer, and Recorder connects
 * both to one manager. Normals come from Update, so a fixture is updated before its normals are
 * compared. Several tests put a recognisable value into an output first, which tells a call that
 * leaves it alone from one that resets it.
 */
#include "toolbox/CMesh.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using MeshFixtures::ValidityReport;
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

namespace
{

constexpr float kNormalTolerance = 1e-6f;

struct ProgressLog
{
    std::vector<int> steps;
    std::vector<std::string> texts;
    // Steps are numbered from 1, so -1 matches none of them and the log agrees to every step.
    int refuseStep = -1;
};

// Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function returning
// void. The step is recorded before it is answered, so a refused step appears in the log too.
bool LogProgress(int step, int total, void* data)
{
    auto* log = static_cast<ProgressLog*>(data);
    EXPECT_EQ(6, total);
    log->steps.push_back(step);
    return step != log->refuseStep;
}

bool LogText(const char* text, void* data)
{
    static_cast<ProgressLog*>(data)->texts.emplace_back(text);
    return false; // answers to texts must not stop the update
}

// The manager is given the address of the log, not a copy. The log must therefore outlive the
// manager returned here, as it does when the manager is a temporary within the Update call.
CProgressManager Recorder(ProgressLog& log)
{
    CProgressManager progress;
    progress.SetProgressCallback(LogProgress, &log);
    progress.SetMessageCallback(LogText, &log);
    return progress;
}

void ExpectVectorNear(const Vector& expected, const Vector& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace

TEST(CMeshUpdateTest, UpdateRunsPendingStepsInOrderAndReportsThem)
{
    CMesh mesh = MeshFixtures::Tetrahedron(0xFF);
    mesh.SetUpdateFlags(CMesh::kUpdateAll);
    ProgressLog log;
    EXPECT_TRUE(mesh.Update(Recorder(log)));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), log.steps);
    const std::vector<std::string> texts = {"Computing data boundaries", "Computing vertex normals",
                                            "Computing smooth normals",  "Computing patch curvature",
                                            "Computing curvature",       "Updating rendering buffers"};
    EXPECT_EQ(texts, log.texts);
    EXPECT_EQ(0, mesh.GetUpdateFlags());

    // No flag is pending any more after the first run. All six steps are still counted, but none
    // has work to announce, so no text arrives.
    ProgressLog second;
    second.refuseStep = 6;
    EXPECT_FALSE(mesh.Update(Recorder(second))) << "the answer to step 6 is the result";
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), second.steps);
    EXPECT_TRUE(second.texts.empty());

    ProgressLog refusing;
    refusing.refuseStep = 2;
    // Makes one kind of work pending again and refuses step 2. The update still counts on to step
    // 6, whose answer is yes, and so returns true.
    mesh.SetUpdateFlags(CMesh::kUpdateVertexNormals);
    EXPECT_TRUE(mesh.Update(Recorder(refusing))) << "earlier answers do not stop the update";
    EXPECT_EQ(6u, refusing.steps.size());
    EXPECT_TRUE(mesh.IsValid()) << ValidityReport(mesh);
}

TEST(CMeshUpdateTest, NormalsAreUnitAndFollowTheFaces)
{
    CMesh triangle = MeshFixtures::SingleTriangle();
    triangle.Update(CProgressManager());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Vector(0, 0, 1), triangle.GetVertexNormal(i));

    CMesh tetrahedron = MeshFixtures::Tetrahedron();
    tetrahedron.Update(CProgressManager());
    // A point inside the tetrahedron. A normal that points outward has a positive dot product with
    // the direction from here to its vertex, which catches reversed normals that a check of the
    // length alone would accept.
    const Point centre(0.25f, 0.25f, 0.25f);
    for (int i = 0; i < 4; ++i)
    {
        const Vector& normal = tetrahedron.GetVertexNormal(i);
        EXPECT_NEAR(1.0f, normal.Length(), kNormalTolerance) << "vertex " << i;
        EXPECT_GT(normal.Dot(tetrahedron.GetVertex(i) - centre), 0.0f) << "vertex " << i << " points inward";
    }
    // Index 4 is one past the last vertex. The vector starts as (5, 5, 5), so the comparison shows
    // that the call resets it instead of leaving it.
    Vector outside(5, 5, 5);
    tetrahedron.ComputeVertexNormal(4, outside);
    EXPECT_EQ(Vector(), outside);
}

TEST(CMeshUpdateTest, LooseVertexAndUnsetCornerTriangleDoNotDisturbNormals)
{
    CMesh loose = MeshFixtures::TriangleWithLooseVertex();
    loose.Update(CProgressManager());
    // Without a triangle there is nothing to sum. The normal has to be exactly zero, and a NaN
    // from dividing by a zero length would fail the comparison.
    EXPECT_EQ(Vector(0, 0, 0), loose.GetVertexNormal(3));
    EXPECT_EQ(Vector(0, 0, 1), loose.GetVertexNormal(0));

    CMesh withUnset = MeshFixtures::GridWithUnsetCornerTriangle();
    ASSERT_TRUE(withUnset.IsValid()) << ValidityReport(withUnset);
    withUnset.Update(CProgressManager());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Vector(0, 0, 1), withUnset.GetVertexNormal(i)) << "vertex " << i;
    EXPECT_EQ(Vector(0, 0, 0), withUnset.GetVertexNormal(9)) << "used only by the unset triangle";
}

TEST(CMeshUpdateTest, BoundsSkipNaNVertices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN coordinate excludes the whole vertex: the 9s of the last vertex would otherwise
    // raise the maxima to 9. What remains is (1, 2, 3) and (-1, 5, 0), giving x from -1 to 1, y
    // from 2 to 5 and z from 0 to 3. The extents 2, 3 and 3 add up to 8, so the size scale is 8 /
    // 400 = 0.02.
    CMesh mesh = MeshFixtures::MakeMesh({{nan, 0, 0}, {1, 2, 3}, {-1, 5, 0}, {9, nan, 9}}, {});
    mesh.ComputeBounds();
    EXPECT_EQ(Toolbox::CBoundingBox(-1, 1, 2, 5, 0, 3), mesh.GetBounds());
    EXPECT_FLOAT_EQ((2.0f + 3.0f + 3.0f) / 400.0f, mesh.GetSizeScale());
    mesh.Clear();
    mesh.ComputeBounds();
    EXPECT_EQ(Toolbox::CBoundingBox(), mesh.GetBounds());
}

TEST(CMeshUpdateTest, OneRingSkipsUnsetCornersAndHonoursAccumulate)
{
    const CMesh mesh = MeshFixtures::GridWithUnsetCornerTriangle();
    // The grid has no vertex 100, so this entry shows whether a call left, replaced or extended
    // the set.
    std::set<int> ring = {100};
    EXPECT_FALSE(mesh.GetOneRing(0, nullptr));
    EXPECT_FALSE(mesh.GetOneRing(10, &ring));
    EXPECT_EQ(std::set<int>{100}, ring) << "an index out of range leaves the set";
    EXPECT_TRUE(mesh.GetOneRing(6, &ring));
    EXPECT_EQ((std::set<int>{3, 7}), ring) << "the triangle (6, 9, -1) contributes nothing";
    // Unlike an index out of range, a valid vertex without neighbours empties the set although the
    // answer is false as well.
    EXPECT_FALSE(mesh.GetOneRing(9, &ring)) << "vertex 9 only has an unset triangle";
    EXPECT_TRUE(ring.empty());
    ring = {100};
    EXPECT_TRUE(mesh.GetOneRing(0, &ring, true));
    EXPECT_EQ((std::set<int>{1, 3, 4, 100}), ring);

    // The vector form replaces its contents too, and this comparison depends on the ascending
    // order. Vertices 2 and 6 are absent because no grid edge joins them to the centre vertex 4.
    std::vector<int> ringVector = {55};
    EXPECT_TRUE(mesh.GetOneRing(4, ringVector));
    EXPECT_EQ((std::vector<int>{0, 1, 3, 5, 7, 8}), ringVector);
}

TEST(CMeshUpdateTest, InterpolateBlendsGeometryAndColours)
{
    CMesh a = MeshFixtures::SingleTriangle();
    CMesh b = MeshFixtures::SingleTriangle();
    for (int i = 0; i < 3; ++i)
    {
        b.GetVertex(i).z = 2.0f;
        b.GetVertexColor(i)[0] = 200;
        a.GetVertexColor(i)[0] = 100;
    }
    a.SetColored(true);
    // Both sources need normals before they can be blended. Moving all of b to z = 2 leaves its
    // normal at (0, 0, 1), so every blend has that normal as well.
    a.Update(CProgressManager());
    b.Update(CProgressManager());
    CMesh result;
    struct Case
    {
        float t;
        float z;
        int red;
    };
    // The expected values are linear blends: at t = 0.25, z is 0.25 * 2 = 0.5 and red is 100 +
    // 0.25 * (200 - 100) = 125. The same result mesh is reused, so each case also overwrites the
    // one before.
    for (const Case c : {Case{0.0f, 0.0f, 100}, Case{1.0f, 2.0f, 200}, Case{0.25f, 0.5f, 125}})
    {
        SCOPED_TRACE(c.t);
        ASSERT_TRUE(result.Interpolate(c.t, a, b));
        EXPECT_FLOAT_EQ(c.z, result.GetVertex(2).z);
        EXPECT_EQ(c.red, result.GetVertexColor(2)[0]);
        ExpectVectorNear(Vector(0, 0, 1), result.GetVertexNormal(2), kNormalTolerance);
        EXPECT_TRUE(result.IsColored());
        EXPECT_EQ(0x30, result.GetUpdateFlags());
        EXPECT_TRUE(result.IsValid()) << ValidityReport(result);
    }
    ASSERT_TRUE(a.Interpolate(0.5f, a, b)) << "a mesh may blend itself";
    EXPECT_FLOAT_EQ(1.0f, a.GetVertex(0).z);
    EXPECT_EQ(150, a.GetVertexColor(0)[0]);
}

TEST(CMeshUpdateTest, InterpolateRefusesMismatchedMeshesAndLeavesTheResult)
{
    const CMesh a = MeshFixtures::SingleTriangle();
    CMesh fewerSets = MeshFixtures::SingleTriangle();
    CMesh moreSets = MeshFixtures::SingleTriangle();
    moreSets.SetColorSetCount(2);
    fewerSets.SetColorSetCount(1);
    // Four vertices, where the sources have three, make it visible if a refused call changes the
    // result.
    CMesh result = MeshFixtures::Tetrahedron();
    EXPECT_FALSE(result.Interpolate(0.5f, a, MeshFixtures::TriangleWithLooseVertex()));
    EXPECT_FALSE(result.Interpolate(0.5f, a, MeshFixtures::TwoDisjointTriangles()));
    EXPECT_FALSE(result.Interpolate(0.5f, moreSets, fewerSets)) << "b lacks a colour set of a";
    EXPECT_EQ(4, result.GetVertexCount());
    // The order matters: a second mesh with more colour sets than the first is accepted, and the
    // result takes the first mesh's count.
    EXPECT_TRUE(result.Interpolate(0.5f, fewerSets, moreSets));
    EXPECT_EQ(1, result.GetColorSetCount());
    EXPECT_EQ("", CMesh::InterpolationRefusal(fewerSets, moreSets));
    // This message gives the second shape's count first, whereas the one about vertices and
    // triangles begins with the first shape's.
    EXPECT_EQ("the second shape has fewer colour sets than the first (1 against 2)",
              CMesh::InterpolationRefusal(moreSets, fewerSets));
    EXPECT_EQ("the two shapes differ in their numbers of vertices or triangles (3 and 1 against 6 and 2)",
              CMesh::InterpolationRefusal(a, MeshFixtures::TwoDisjointTriangles()));
}

TEST(CMeshUpdateTest, InterpolateBlendsAnUncolouredMeshWithOneOfFewerColourSets)
{
    // An uncoloured mesh blends no colours, so the other's colour sets do not matter: a's are kept.
    CMesh a = MeshFixtures::SingleTriangle();
    a.SetColorSetCount(2);
    a.SetColored(false);
    CMesh b = MeshFixtures::SingleTriangle();
    b.SetColorSetCount(0);
    for (int i = 0; i < 3; ++i)
        b.GetVertex(i).z = 2.0f;
    CMesh result;
    ASSERT_TRUE(result.Interpolate(0.5f, a, b));
    EXPECT_FLOAT_EQ(1.0f, result.GetVertex(0).z);
    EXPECT_EQ(2, result.GetColorSetCount());
    EXPECT_FALSE(result.IsColored());
    EXPECT_TRUE(result.IsValid()) << ValidityReport(result);
}
