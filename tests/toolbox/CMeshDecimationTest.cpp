/*
 * Checks mesh decimation through DecimateFrom, which writes a reduced version of a source mesh
 * into another mesh. Results are judged in three ways: by topology (validity, edge uses,
 * closedness), by sampled Hausdorff distance to the source, and by stored hashes that allow no
 * changed byte. Further tests cover colour sets, unset triangles, unused vertices, repeatability
 * on another thread, and the progress callback with early stopping. The suite shares one noisy
 * sphere, so tests that cut it work on a copy.
 */
#include "toolbox/CMeshDecimationWrapper.h"

#include "MeshEdgeUses.h"
#include "MeshFixtures.h"
#include "NoisySphere.h"
#include "SampledHausdorff.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace
{

// A decimated bumpy sphere stays this close to the original (its radius is about 1).
constexpr double kSphereHausdorffTolerance = 0.06;
// Planar input stays planar up to float rounding.
constexpr float kPlaneTolerance = 1e-5f;

// Counts the triangles that are set; a mesh that has been cut may also have unset slots, which
// GetTriangleCount includes.
int CountSetTriangles(const CMesh& mesh)
{
    int count = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        count += mesh.IsTriangleSet(t) ? 1 : 0;
    return count;
}

// Whether two meshes hold byte-identical vertices, corners and colour sets.
bool SameBytes(const CMesh& a, const CMesh& b)
{
    // Sizes are compared first because the later steps take their lengths from a alone; with fewer
    // elements in b they would read past its end.
    if (a.GetVertexCount() != b.GetVertexCount() || a.GetTriangleCount() != b.GetTriangleCount() ||
        a.GetColorSetCount() != b.GetColorSetCount())
        return false;
    // memcmp compares representations, not values, so 0.0f and -0.0f count as different although
    // == would call them equal.
    if (std::memcmp(a.GetVertices().data(), b.GetVertices().data(),
                    sizeof(Toolbox::CPoint<float>) * a.GetVertices().size()) != 0)
        return false;
    for (int t = 0; t < a.GetTriangleCount(); ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Corners are compared position by position, so the triangle {0, 1, 2} differs from
            // its rotation {1, 2, 0}. This is stricter than equal surfaces and is what byte
            // identity needs.
            if (a.GetTriangle(t).GetVertex(k) != b.GetTriangle(t).GetVertex(k))
                return false;
        }
    }
    for (int s = 0; s < a.GetColorSetCount(); ++s)
    {
        CMesh::ColorSet setA, setB;
        std::string nameA, nameB;
        a.GetColorSet(s, setA, nameA);
        b.GetColorSet(s, setB, nameB);
        if (setA != setB || nameA != nameB)
            return false;
    }
    return true;
}

// FNV-1a over the bytes of the vertices, the corners of the triangles and the colour sets with their names:
// equal for equal results, so that a stored value pins a result down exactly.
std::uint64_t ResultHash(const CMesh& mesh)
{
    std::uint64_t hash = 14695981039346656037ull;
    // Each call continues the same running hash, so the order of the calls is part of the result:
    // reordering them, or adding a field, invalidates every stored reference. The multiplication
    // wraps modulo 2 to the 64th, which is well defined for unsigned types.
    const auto add = [&hash](const void* data, std::size_t bytes)
    {
        for (std::size_t k = 0; k < bytes; ++k)
            hash = (hash ^ static_cast<const unsigned char*>(data)[k]) * 1099511628211ull;
    };
    // Raw float bytes go in, so even a change in the last bit of one coordinate gives another
    // hash. The stored values therefore also rest on the platform's byte order and float
    // arithmetic.
    add(mesh.GetVertices().data(), sizeof(Toolbox::CPoint<float>) * mesh.GetVertices().size());
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            const int corner = mesh.GetTriangle(t).GetVertex(k);
            add(&corner, sizeof(corner));
        }
    }
    for (int s = 0; s < mesh.GetColorSetCount(); ++s)
    {
        CMesh::ColorSet set;
        std::string name;
        mesh.GetColorSet(s, set, name);
        add(set.data(), sizeof(CMesh::Color) * set.size());
        add(name.data(), name.size());
    }
    return hash;
}

// Owns the sphere that the suite's tests share. It is built once before the first of them and
// deleted after the last, so the pointer is valid only inside TEST_F tests of this fixture. A
// change made through it would leak into later tests; copy the mesh before altering it.
class CMeshDecimationTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_sphere = new CMesh(NoisySphere::Make(12, 0.06f)); }
    static void TearDownTestSuite()
    {
        delete s_sphere;
        s_sphere = nullptr;
    }
    static CMesh* s_sphere;
};

CMesh* CMeshDecimationTest::s_sphere = nullptr;

} // namespace

TEST_F(CMeshDecimationTest, SphereReachesTargetAsCloseManifoldNearTheInput)
{
    ASSERT_EQ("", ClosedManifoldReport(*s_sphere)) << "the fixture itself";
    double volume = 0;
    for (int t = 0; t < s_sphere->GetTriangleCount(); ++t)
    {
        const TRI& tri = s_sphere->GetTriangle(t);
        const Toolbox::CVector<float> a(s_sphere->GetVertex(tri.GetVertex(0)));
        const Toolbox::CVector<float> b(s_sphere->GetVertex(tri.GetVertex(1)));
        const Toolbox::CVector<float> c(s_sphere->GetVertex(tri.GetVertex(2)));
        // Adds the signed volume of the tetrahedron formed by the face and the origin. The corners
        // (1, 0, 0), (0, 1, 0), (0, 0, 1) give 1 / 6, and swapping two of them gives -1 / 6, so a
        // closed mesh with outward faces sums to a positive volume.
        volume += a.Dot(Toolbox::CrossProduct(b, c)) / 6.0;
    }
    ASSERT_GT(volume, 0.0) << "the fixture's faces point outward";
    const int input = s_sphere->GetTriangleCount();
    for (const int target : {input / 2, input / 10, 100})
    {
        SCOPED_TRACE("target " + std::to_string(target));
        CMesh result;
        EXPECT_TRUE(result.DecimateFrom(*s_sphere, target, CProgressManager()));
        EXPECT_LE(result.GetTriangleCount(), target);
        // A closed mesh has an even number of triangles and loses two per collapse, so an odd
        // target is passed by one: a target of 101 would end at 100. Anything lower means that the
        // decimation went on too long.
        EXPECT_GE(result.GetTriangleCount(), target - 1) << "a collapse removes two triangles";
        EXPECT_TRUE(result.IsValid()) << MeshFixtures::ValidityReport(result);
        EXPECT_EQ("", ClosedManifoldReport(result));
        // Closeness is demanded only down to a tenth of the input. A smaller target is still
        // checked for its count, validity and closedness.
        if (target >= input / 10)
        {
            EXPECT_LT(SampledHausdorff::Symmetric(*s_sphere, result), kSphereHausdorffTolerance);
        }
    }
}

// A mesh whose facets keep their own corners (an STL mesh read by earlier versions, as projects still hold
// it) must decimate as the same surface with shared vertices does, whole and closed, and stay one
// component before and after.
TEST_F(CMeshDecimationTest, StlSurfaceDecimatesAsTheSharedVertexSurface)
{
    CMesh stl = MeshFixtures::SeparateFacets(*s_sphere);
    stl.Update(CProgressManager());
    // Three vertices for each triangle confirm that no facet shares an index with a neighbour.
    // Connectivity can then come only from coincident positions, which is what the component count
    // below relies on.
    ASSERT_EQ(3 * stl.GetTriangleCount(), stl.GetVertexCount());
    std::vector<std::vector<int>> components;
    stl.FindConnectedComponents(components);
    EXPECT_EQ(1u, components.size()) << "facets meet at coincident corners";

    const int input = s_sphere->GetTriangleCount();
    for (const int target : {input / 2, input / 10})
    {
        SCOPED_TRACE("target " + std::to_string(target));
        CMesh fromStl;
        CMesh fromShared;
        fromStl.DecimateFrom(stl, target, CProgressManager());
        fromShared.DecimateFrom(*s_sphere, target, CProgressManager());
        EXPECT_EQ("", ClosedManifoldReport(fromStl)) << "closed, Euler characteristic 2";
        fromStl.FindConnectedComponents(components);
        EXPECT_EQ(1u, components.size());
        // The two runs start from different vertex numberings, so they need not make the same
        // collapses; a difference of one triangle is accepted.
        EXPECT_NEAR(fromShared.GetTriangleCount(), fromStl.GetTriangleCount(), 1);
        const double ownError = SampledHausdorff::Symmetric(*s_sphere, fromShared);
        // By the triangle inequality the two results are at most as far apart as the sum of their
        // distances to the sphere. If the separate facets decimate as well as the shared vertices,
        // that sum is about twice ownError.
        EXPECT_LE(SampledHausdorff::Symmetric(fromShared, fromStl), 2 * ownError);
        EXPECT_LT(SampledHausdorff::Symmetric(*s_sphere, fromStl), kSphereHausdorffTolerance);
    }
}

TEST_F(CMeshDecimationTest, RunsAreByteIdenticalAlsoOnAWorkerThread)
{
    const int target = s_sphere->GetTriangleCount() / 5;
    CMesh first;
    CMesh second;
    first.DecimateFrom(*s_sphere, target, CProgressManager());
    // The first run has finished before this thread starts, so the test compares threads and not
    // concurrent runs. The join must come before the comparison, because it makes the worker's
    // writes to second complete and visible.
    std::thread worker([&] { second.DecimateFrom(*s_sphere, target, CProgressManager()); });
    worker.join();
    EXPECT_TRUE(SameBytes(first, second));
}

// The results of a real scan, a folded open grid, a coloured grid and a sphere with holes, pinned down to the
// byte: a change to the working structures must leave every collapse and every position as it was.
TEST_F(CMeshDecimationTest, ResultsEqualStoredReferences)
{
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    CMesh coloured = MeshFixtures::FlatGrid(6);
    CMesh::ColorSet ramp(coloured.GetVertexCount()), stripes(coloured.GetVertexCount());
    for (int v = 0; v < coloured.GetVertexCount(); ++v)
    {
        // The grid has 36 vertices, so v * 7 reaches 245 and fits a byte, while v * 13 wraps
        // modulo 256: vertex 20 gives 260, stored as 4. The wrapping is harmless, since only a
        // repeatable pattern is needed.
        ramp[v] = {static_cast<std::uint8_t>(v * 7), static_cast<std::uint8_t>(v * 13), 200};
        stripes[v] = {static_cast<std::uint8_t>(v % 2 * 255), 0, static_cast<std::uint8_t>(255 - v)};
    }
    ASSERT_TRUE(coloured.SetColorSets({ramp, stripes}, {"ramp", "stripes"}));
    CMesh holed = *s_sphere;
    std::set<int> selection;
    // Takes every ninth triangle, which scatters small holes over the sphere instead of removing
    // one connected patch.
    for (int t = 0; t < holed.GetTriangleCount(); t += 9)
        selection.insert(t);
    CMesh clipboard;
    holed.CutSelection(selection, clipboard);
    struct Case
    {
        const char* name;
        const CMesh* mesh;
        int target;
        // Stored count of the result, not a bound derived from the target: the sphere with holes
        // ends at 1226 although 400 were asked for, and this too must stay the same.
        int triangles;
        std::uint64_t hash;
    };
    const CMesh folded = MeshFixtures::FoldedGrid(12);
    const Case cases[] = {{"bunny", &bunny, 367, 366, 0x3a9a924c739655e2ull},
                          {"folded grid", &folded, 30, 30, 0x70bb12dbc49a41e1ull},
                          {"coloured grid", &coloured, 20, 20, 0xf788eb5fd5b25f0cull},
                          {"sphere with holes", &holed, 400, 1226, 0x236099a56b3c1d05ull}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh result;
        result.DecimateFrom(*c.mesh, c.target, CProgressManager());
        EXPECT_EQ(c.triangles, result.GetTriangleCount());
        // On a failure the actual hash is printed in hexadecimal, the form in which the table
        // holds its references.
        EXPECT_EQ(c.hash, ResultHash(result)) << std::hex << ResultHash(result);
    }
}

TEST(CMeshDecimation, FlatGridStaysFlatWithManifoldBoundary)
{
    CMesh grid = MeshFixtures::FlatGrid(12);
    CMesh result;
    result.DecimateFrom(grid, 40, CProgressManager());
    EXPECT_LE(result.GetTriangleCount(), 40);
    EXPECT_TRUE(result.IsValid()) << MeshFixtures::ValidityReport(result);
    for (const auto& [edge, use] : CountEdgeUses(result))
    {
        // An edge used once lies on the boundary. An edge used twice must be run through once in
        // each direction, which means that its two triangles agree in orientation; two uses in the
        // same direction would reveal a flipped neighbour.
        EXPECT_TRUE(use.triangles == 1 || (use.triangles == 2 && use.forward == 1))
            << "edge " << edge.first << "-" << edge.second << " used " << use.triangles << " times";
    }
    for (const Toolbox::CPoint<float>& p : result.GetVertices())
        EXPECT_NEAR(0.0f, p.z, kPlaneTolerance);
    // With all points in one plane, what the distance can still measure is the covered area, so a
    // corner cut off the square or a gap would show here.
    EXPECT_LT(SampledHausdorff::Symmetric(grid, result), 1e-4) << "the square keeps its outline";
}

TEST(CMeshDecimation, TargetAtOrAboveCountOnlyDropsUnusedVerticesAndUnsetTriangles)
{
    const CMesh loose = MeshFixtures::TriangleWithLooseVertex();
    const CMesh unset = MeshFixtures::GridWithUnsetCornerTriangle();
    struct Case
    {
        const char* name;
        const CMesh* mesh;
        int vertices;
        int triangles;
    };
    // The target of 1000 exceeds both triangle counts, so nothing is collapsed and only the
    // clean-up remains: the single triangle keeps 3 of its 4 vertices, and the grid keeps its 8
    // set triangles.
    const Case cases[] = {{"loose vertex", &loose, 3, 1}, {"unset corner", &unset, 9, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh result;
        result.DecimateFrom(*c.mesh, 1000, CProgressManager());
        EXPECT_EQ(c.vertices, result.GetVertexCount());
        EXPECT_EQ(c.triangles, result.GetTriangleCount());
        EXPECT_TRUE(result.IsValid()) << MeshFixtures::ValidityReport(result);
    }
}

TEST_F(CMeshDecimationTest, CutMeshWithUnsetTrianglesDecimatesItsSetPart)
{
    CMesh cut = *s_sphere;
    std::set<int> selection;
    for (int t = 0; t < cut.GetTriangleCount(); t += 40)
        selection.insert(t);
    CMesh clipboard;
    cut.CutSelection(selection, clipboard);
    // Guards the purpose of the test: if the cut had compacted the mesh, no unset slots would
    // reach the decimation.
    ASSERT_LT(CountSetTriangles(cut), cut.GetTriangleCount()) << "the cut leaves unset slots";
    CMesh result;
    result.DecimateFrom(cut, cut.GetTriangleCount() / 4, CProgressManager());
    EXPECT_TRUE(result.IsValid()) << MeshFixtures::ValidityReport(result);
    EXPECT_EQ(CountSetTriangles(result), result.GetTriangleCount());
    EXPECT_LE(result.GetTriangleCount(), cut.GetTriangleCount() / 4);
    // The cut leaves holes, so edges used once are legitimate here. Only a third triangle on an
    // edge would break the manifold.
    for (const auto& [edge, use] : CountEdgeUses(result))
        EXPECT_LE(use.triangles, 2) << "edge " << edge.first << "-" << edge.second;
}

TEST(CMeshDecimation, ColoursAreAveragedAndKeepTheirNames)
{
    CMesh grid = MeshFixtures::FlatGrid(6);
    CMesh::ColorSet red(grid.GetVertexCount()), ramp(grid.GetVertexCount());
    for (int v = 0; v < grid.GetVertexCount(); ++v)
    {
        red[v] = {200, 10, 10};
        // With 36 vertices the largest value is 35 * 7 = 245, so the ramp rises without wrapping.
        ramp[v] = {static_cast<std::uint8_t>(v * 7), 0, 255};
    }
    ASSERT_TRUE(grid.SetColorSets({red, ramp}, {"red", "ramp"}));
    CMesh result;
    result.DecimateFrom(grid, 20, CProgressManager());
    ASSERT_EQ(2, result.GetColorSetCount());
    EXPECT_TRUE(result.IsColored());
    CMesh::ColorSet set;
    std::string name;
    ASSERT_TRUE(result.GetColorSet(0, set, name));
    EXPECT_EQ("red", name);
    for (const CMesh::Color& color : set)
        EXPECT_EQ((CMesh::Color{200, 10, 10}), color) << "a constant colour stays constant";
    ASSERT_TRUE(result.GetColorSet(1, set, name));
    EXPECT_EQ("ramp", name);
    // Red varies from vertex to vertex, so its averages are not predicted here. Blue is 255
    // everywhere and must come through the averaging without being rounded down or wrapping to a
    // small value.
    for (const CMesh::Color& color : set)
        EXPECT_EQ(255, color[2]);
}

TEST_F(CMeshDecimationTest, ProgressRunsOneToTwentyAndAFalseAnswerStopsEarly)
{
    struct Record
    {
        std::vector<int> steps;
        // The default lies far above the 20 steps, so a record that leaves it alone never asks to
        // stop.
        int stopAt = 1000;
    };
    const auto callback = [](int step, int total, void* data)
    {
        auto* record = static_cast<Record*>(data);
        EXPECT_EQ(20, total);
        record->steps.push_back(step);
        // False asks the decimation to stop. With stopAt at 3, steps 1 and 2 answer true and step
        // 3 is the first to answer false.
        return step < record->stopAt;
    };
    Record full;
    CProgressManager progress;
    progress.SetProgressCallback(callback, &full);
    CMesh result;
    EXPECT_TRUE(result.DecimateFrom(*s_sphere, 100, progress));
    ASSERT_GE(full.steps.size(), 3u);
    EXPECT_EQ(1, full.steps.front());
    EXPECT_EQ(20, full.steps.back());
    // is_sorted accepts equal neighbours, so a step may be reported more than once but must never
    // go back.
    EXPECT_TRUE(std::is_sorted(full.steps.begin(), full.steps.end()));

    Record stopped;
    stopped.stopAt = 3;
    // Registers the second record in place of the first; full must not receive the steps of the
    // stopped run.
    progress.SetProgressCallback(callback, &stopped);
    CMesh partial;
    partial.DecimateFrom(*s_sphere, 100, progress);
    // More than half of the triangles must be left, which shows that the stop came early, while
    // the next check shows that some collapses had already been made.
    EXPECT_GT(partial.GetTriangleCount(), s_sphere->GetTriangleCount() / 2) << "stopped after two steps";
    EXPECT_LT(partial.GetTriangleCount(), s_sphere->GetTriangleCount());
    EXPECT_EQ("", ClosedManifoldReport(partial)) << "the partial result is still written whole";
}

TEST(CMeshDecimation, ReplacementVertexStaysNearItsEdge)
{
    // One collapse: the one new position (the quadric's minimum or a point on the edge) lies no farther from
    // the midpoint of an input edge than that edge is long.
    const CMesh sphere = NoisySphere::Make(3, 0.0f);
    CMesh result;
    result.DecimateFrom(sphere, sphere.GetTriangleCount() - 2, CProgressManager());
    // Two triangles fewer means exactly one collapse, which the search for a single new position
    // below depends on.
    ASSERT_EQ(sphere.GetTriangleCount() - 2, result.GetTriangleCount());
    const std::vector<Toolbox::CPoint<float>>& before = sphere.GetVertices();
    std::vector<Toolbox::CPoint<float>> added;
    for (const Toolbox::CPoint<float>& p : result.GetVertices())
    {
        // Exact equality is intended: vertices away from the collapse have to keep their
        // coordinates unchanged, so any rounding of them would add extra entries and fail the size
        // check.
        if (std::find(before.begin(), before.end(), p) == before.end())
            added.push_back(p);
    }
    // This has to be an ASSERT, because added[0] is read in the loop below.
    ASSERT_EQ(1u, added.size());
    bool nearAnEdge = false;
    for (int t = 0; t < sphere.GetTriangleCount(); ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            const Toolbox::CPoint<float>& a = before[sphere.GetTriangle(t).GetVertex(k)];
            // The modulo closes the triangle: k = 2 pairs corner 2 with corner 0.
            const Toolbox::CPoint<float>& b = before[sphere.GetTriangle(t).GetVertex((k + 1) % 3)];
            const Toolbox::CPoint<float> middle = a + (b - a) * 0.5f;
            // One matching edge anywhere in the input is enough, since the result does not tell
            // which edge was collapsed. For an edge of length 1 the new vertex may lie up to 1
            // from the midpoint, which leaves room for a quadric minimum off the edge.
            nearAnEdge = nearAnEdge || (middle - added[0]).Length() <= (b - a).Length();
        }
    }
    EXPECT_TRUE(nearAnEdge);
}
