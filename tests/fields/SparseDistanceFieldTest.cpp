#include "fields/SparseDistanceField.h"
#include "fields/LatticeWinding.h"
#include "fields/cpt/ClosestPointTransform3D.h"
#include "FieldTestMeshes.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CProgressPoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace FieldTestMeshes;

namespace
{

struct Lattice
{
    float box[6];
    int size[3];
    float h;
    Point node(int i, int j, int k) const
    {
        return {box[0] + i * (box[1] - box[0]) / (size[0] - 1),
                box[2] + j * (box[3] - box[2]) / (size[1] - 1),
                box[4] + k * (box[5] - box[4]) / (size[2] - 1)};
    }
};

Lattice Around(float low, float high, int n)
{
    return Lattice{{low, high, low, high, low, high}, {n, n, n}, (high - low) / (n - 1)};
}

// Every node within M - h of the surface is set, none beyond M, and each set distance is the exact one; the
// closest-point vector reaches the surface and has that length.
void ExpectExactBand(const CMesh& mesh, const SparseDistanceField& field, const Lattice& lattice, float m,
                     double tolerance)
{
    const auto& distance = field.GetDistanceGrid();
    const auto& closest = field.GetClosestPointGrid();
    int set = 0;
    for (int k = 0; k < lattice.size[2]; ++k)
        for (int j = 0; j < lattice.size[1]; ++j)
            for (int i = 0; i < lattice.size[0]; ++i)
            {
                const Point p = lattice.node(i, j, k);
                const double exact = Distance(mesh, p);
                const bool isSet = distance.IsSet(i, j, k);
                set += isSet;
                if (exact <= m - lattice.h)
                {
                    ASSERT_TRUE(isSet) << i << " " << j << " " << k << " exact " << exact;
                }
                if (exact > m + tolerance)
                {
                    ASSERT_FALSE(isSet) << i << " " << j << " " << k << " exact " << exact;
                }
                if (!isSet)
                {
                    ASSERT_EQ(distance.Get(i, j, k), SparseDistanceField::kFarDistance);
                    continue;
                }
                const float d = distance.Get(i, j, k);
                ASSERT_FALSE(std::isnan(d));
                ASSERT_NEAR(d, exact, tolerance) << i << " " << j << " " << k;
                ASSERT_LE(d, m);
                const auto& v = closest.Get(i, j, k);
                const Point onSurface = {p[0] + v[0], p[1] + v[1], p[2] + v[2]};
                ASSERT_NEAR(Distance(mesh, onSurface), 0.0, tolerance);
                ASSERT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), exact, tolerance);
            }
    EXPECT_GT(set, 0);
}

} // namespace

TEST(SparseDistanceFieldTest, CubeIsExactInFaceEdgeAndCornerRegions)
{
    const CMesh cube = Cube();
    const Lattice lattice = Around(-1.9f, 1.9f, 20);
    SparseDistanceField field;
    ASSERT_TRUE(field.Compute(cube, lattice.box, lattice.size, 0.7f, 0.25f));
    ExpectExactBand(cube, field, lattice, 0.7f, 2e-5);
    // A corner-region node: (1.5, 1.5, 1.5) is not a node; check the node nearest the corner direction.
    const int i = 19;
    EXPECT_FLOAT_EQ(field.GetDistanceGrid().Get(i, i, i), 1e8f); // beyond the band
}

TEST(SparseDistanceFieldTest, SphereMeshMatchesExactDistancesAndTheSphereWithinChordError)
{
    const CMesh sphere = NoisySphere::Make(6, 0.0f);
    const Lattice lattice = Around(-1.6f, 1.6f, 24);
    SparseDistanceField field;
    ASSERT_TRUE(field.Compute(sphere, lattice.box, lattice.size, 0.5f, 0.25f));
    ExpectExactBand(sphere, field, lattice, 0.5f, 2e-5);
    // The chord error of the mesh bounds the gap to the true sphere.
    const double chord = 0.03;
    field.GetDistanceGrid().ForEachSet(
        [&](int i, int j, int k, float d)
        {
            const Point p = lattice.node(i, j, k);
            const double r = std::sqrt(SampledHausdorff::Dot(p, p));
            EXPECT_NEAR(d, std::fabs(r - 1.0), chord);
        });
}

TEST(SparseDistanceFieldTest, OpenMeshesListRimsAndMeasureBeyondThem)
{
    struct Case
    {
        const char* name;
        CMesh mesh;
        int openEdges;
    };
    Case cases[] = {{"square", Square(), 4}, {"hemisphere", Hemisphere(4), 0}};
    for (Case& c : cases)
    {
        // The rim of the hemisphere: edges with one face.
        const CMesh& mesh = c.mesh;
        std::vector<float> vertices;
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                vertices.push_back(mesh.GetVertex(v)[k]);
        std::vector<int> triangles;
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
            for (int k = 0; k < 3; ++k)
                triangles.push_back(mesh.GetTriangle(t).GetVertex(k));
        const Lattice lattice = Around(-1.5f, 1.5f, 19);
        cpt::FloatGrid distance, second, separation;
        cpt::BoolGrid valid;
        cpt::PointGrid gradient, closest;
        cpt::IntGrid face;
        for (auto* g : {&distance, &second, &separation})
            g->Allocate(19, 19, 19);
        valid.Allocate(19, 19, 19);
        closest.Allocate(19, 19, 19);
        cpt::ClosestPointTransform3D transform;
        const float domain[6] = {-1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f};
        transform.CptSetParameters3D(0.6f);
        transform.CptSetGrid3D(domain, distance, second, separation, valid, gradient, closest, face);
        ASSERT_TRUE(transform.CptSetBRep3D(vertices.data(), mesh.GetVertexCount(), triangles.data(),
                                           mesh.GetTriangleCount()));
        std::vector<cpt::Edge> edges;
        std::vector<int> rim;
        transform.CptCompute3D(1, edges, rim);
        const int open = c.openEdges ? c.openEdges : static_cast<int>(rim.size());
        EXPECT_EQ(edges.size(), 2u * open) << c.name;
        EXPECT_EQ(rim.size(), static_cast<std::size_t>(open)) << c.name; // a closed rim: as many vertices
        std::vector<int> sorted = rim;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << c.name;

        SparseDistanceField field;
        ASSERT_TRUE(field.Compute(mesh, lattice.box, lattice.size, 0.6f, 0.1f)) << c.name;
        ExpectExactBand(mesh, field, lattice, 0.6f, 2e-5);
    }
}

TEST(SparseDistanceFieldTest, SignedTransformIsNegativeInsideClosedMeshes)
{
    struct Case
    {
        const char* name;
        CMesh mesh;
    };
    Case cases[] = {{"cube", Cube()},
                    {"sphere", NoisySphere::Make(6, 0.0f)},
                    {"torus", Torus(1.0f, 0.4f, 24, 12)},
                    {"noisy sphere", NoisySphere::Make(12, 0.08f)}};
    const int n = 22;
    for (Case& c : cases)
    {
        std::vector<float> vertices;
        for (int v = 0; v < c.mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                vertices.push_back(c.mesh.GetVertex(v)[k]);
        std::vector<int> triangles;
        for (int t = 0; t < c.mesh.GetTriangleCount(); ++t)
            for (int k = 0; k < 3; ++k)
                triangles.push_back(c.mesh.GetTriangle(t).GetVertex(k));
        cpt::FloatGrid distance, second, separation;
        cpt::BoolGrid valid;
        cpt::PointGrid gradient, closest;
        cpt::IntGrid face;
        for (auto* g : {&distance, &second, &separation})
            g->Allocate(n, n, n);
        valid.Allocate(n, n, n);
        closest.Allocate(n, n, n);
        const Lattice lattice = Around(-1.7f, 1.7f, n);
        const float domain[6] = {-1.7f, -1.7f, -1.7f, 1.7f, 1.7f, 1.7f};
        cpt::ClosestPointTransform3D transform;
        transform.CptSetParameters3D(0.45f);
        transform.CptSetGrid3D(domain, distance, second, separation, valid, gradient, closest, face);
        ASSERT_TRUE(transform.CptSetBRep3D(vertices.data(), c.mesh.GetVertexCount(), triangles.data(),
                                           c.mesh.GetTriangleCount()));
        std::vector<cpt::Edge> edges;
        std::vector<int> rim;
        transform.CptCompute3D(0, edges, rim);
        EXPECT_TRUE(edges.empty() && rim.empty()) << c.name;
        int checked = 0;
        distance.ForEachSet(
            [&](int i, int j, int k, float d)
            {
                const Point p = lattice.node(i, j, k);
                const double exact = Distance(c.mesh, p);
                EXPECT_NEAR(std::fabs(d), exact, 2e-5) << c.name;
                if (exact < 1e-4)
                    return;
                const bool inside = Winding(c.mesh, p) > 0.5;
                EXPECT_EQ(d < 0, inside) << c.name << " at " << p[0] << " " << p[1] << " " << p[2];
                ++checked;
            });
        EXPECT_GT(checked, 100) << c.name;
    }
}

TEST(SparseDistanceFieldTest, DegenerateTrianglesChangeNothing)
{
    const CMesh cube = Cube();
    std::vector<std::array<float, 3>> p;
    for (int v = 0; v < 8; ++v)
        p.push_back({cube.GetVertex(v).x, cube.GetVertex(v).y, cube.GetVertex(v).z});
    p.push_back({0, -1, -1}); // midpoint of the edge 0-1
    p.push_back({NAN, 0, 0}); // a corner that is not a number
    std::vector<Corners> t;
    for (int j = 0; j < 12; ++j)
        t.push_back({cube.GetTriangle(j).GetVertex(0), cube.GetTriangle(j).GetVertex(1),
                     cube.GetTriangle(j).GetVertex(2)});
    t.push_back({0, 8, 1}); // zero area
    t.push_back({3, 3, 5}); // repeated corner
    t.push_back({2, 9, 4}); // non-finite corner
    const CMesh withDegenerate = MakeMesh(p, t);
    const Lattice lattice = Around(-1.6f, 1.6f, 17);
    SparseDistanceField plain, degenerate;
    ASSERT_TRUE(plain.Compute(cube, lattice.box, lattice.size, 0.5f, 0.2f));
    ASSERT_TRUE(degenerate.Compute(withDegenerate, lattice.box, lattice.size, 0.5f, 0.2f));
    int count = 0;
    plain.GetDistanceGrid().ForEachSet(
        [&](int i, int j, int k, float d)
        {
            ++count;
            ASSERT_TRUE(degenerate.GetDistanceGrid().IsSet(i, j, k));
            EXPECT_EQ(degenerate.GetDistanceGrid().Get(i, j, k), d);
        });
    degenerate.GetDistanceGrid().ForEachSet(
        [&](int, int, int, float d)
        {
            ASSERT_FALSE(std::isnan(d));
            --count;
        });
    EXPECT_EQ(count, 0);
}

TEST(SparseDistanceFieldTest, MissingVertexFailsWithAMessageNamingIt)
{
    CMesh mesh = Square();
    mesh.GetTriangle(1).SetCorner(2, nullptr); // leaves corner 2 as it was
    CMesh broken = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}, {0, 2, -1}});
    const Lattice lattice = Around(-1, 2, 12);
    for (const int threads : {1, 3})
    {
        SparseDistanceField field;
        field.SetThreadCount(threads);
        EXPECT_FALSE(field.Compute(broken, lattice.box, lattice.size, 0.5f, 0.1f));
        EXPECT_NE(field.GetError().find("Triangle 1"), std::string::npos) << threads << ": " << field.GetError();
    }
}

TEST(SparseDistanceFieldTest, ColoursBlendFieldsAndDefaults)
{
    CMesh cube = Cube();
    cube.SetColored(true);
    for (int v = 0; v < 8; ++v)
    {
        std::uint8_t* c = cube.GetVertexColor(v);
        c[0] = static_cast<std::uint8_t>(v * 30);
        c[1] = 10;
        c[2] = 200;
    }
    const Lattice lattice = Around(-1.6f, 1.6f, 9);
    SparseDistanceField field;
    std::ostringstream log;
    field.SetLog(&log);
    ASSERT_TRUE(field.ComputeForBlending(cube, lattice.box, lattice.size, 0.5f, 0.3f));
    EXPECT_NE(log.str().find("Closest point transform took"), std::string::npos);
    EXPECT_NE(log.str().find("The surface is closed."), std::string::npos);
    // Node (4, 4, 8) lies above the top face (z = 1.6) beyond the band; (4, 4, 7) at z = 1.2 is in it and its
    // nearest face is one of the two z = 1 triangles (corners 4..7, red channel mean of 4,5,6 or 5,7,6).
    const auto& color = field.GetColorGrid().Get(4, 4, 7);
    EXPECT_TRUE(color.r == (4 + 5 + 6) * 30 / 3 || color.r == (5 + 7 + 6) * 30 / 3) << int(color.r);
    EXPECT_EQ(color.b, 200);
    EXPECT_EQ(field.GetColorGrid().Get(4, 4, 4), (CByteColor{127, 127, 127}));
    EXPECT_NEAR(field.GetDistanceGrid().Get(4, 4, 7), 0.2f, 1e-6);
    EXPECT_NEAR(field.GetClosestPointGrid().Get(4, 4, 7)[2], -0.2f, 1e-6);
    EXPECT_FALSE(field.GetDistanceGrid().IsSet(4, 4, 4));
    EXPECT_EQ(field.GetSeparationGrid().Get(4, 4, 4), 0.3f);
    EXPECT_EQ(field.GetDistanceGrid().Get(4, 4, 4), 1e8f);
    // A maximum distance of 0 uses a tenth of the diagonal.
    ASSERT_TRUE(field.Compute(cube, lattice.box, lattice.size, 0.0f, 0.3f));
    EXPECT_NEAR(field.GetMaximumDistance(), 0.1 * std::sqrt(3.0) * 3.2, 1e-5);
}

TEST(SparseDistanceFieldTest, OneLayerComputesCurveDistancesIn2D)
{
    // Triangles (a, b, x): only the first side (a, b) is an edge of the curve.
    const std::vector<std::array<float, 3>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const CMesh closed = MakeMesh(square, {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 0, 0}});
    const CMesh open = MakeMesh(square, {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}});
    const float box[6] = {-1, 2, -1, 2, 0, 0};
    const int size[3] = {31, 31, 1};
    const float m = 0.45f;
    for (const CMesh* mesh : {&closed, &open})
    {
        SparseDistanceField field;
        std::ostringstream log;
        field.SetLog(&log);
        ASSERT_TRUE(field.Compute(*mesh, box, size, m, 0.1f));
        EXPECT_NE(log.str().find(mesh == &closed ? "The curve is closed." : "The curve is not closed."),
                  std::string::npos);
        for (int j = 0; j < 31; ++j)
            for (int i = 0; i < 31; ++i)
            {
                const double x = -1 + i * 0.1, y = -1 + j * 0.1;
                double exact = INFINITY;
                const int edges = mesh == &closed ? 4 : 3;
                for (int e = 0; e < edges; ++e)
                {
                    const auto& a = square[e];
                    const auto& b = square[(e + 1) % 4];
                    const double dx = b[0] - a[0], dy = b[1] - a[1];
                    const double t =
                        std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    exact = std::min(exact, std::hypot(x - a[0] - t * dx, y - a[1] - t * dy));
                }
                const bool isSet = field.GetDistanceGrid().IsSet(i, j, 0);
                if (exact < m - 1e-6)
                {
                    ASSERT_TRUE(isSet) << i << " " << j;
                    EXPECT_NEAR(field.GetDistanceGrid().Get(i, j, 0), exact, 1e-6);
                }
                else if (exact > m + 1e-6)
                {
                    EXPECT_FALSE(isSet) << i << " " << j;
                }
            }
        EXPECT_EQ(field.GetErrorTolerances()[2], 0.0f); // no spacing along z
        EXPECT_FLOAT_EQ(field.GetErrorTolerances()[0], 0.1f * 1.001f);
        EXPECT_EQ(field.GetProportions()[2], 1.0f);
        EXPECT_EQ(field.GetClosestPointGrid().GetPresentBlockCount(), 0);
    }
}

// A lattice larger than a grid holds along some axis is clamped once, for every grid and both variants, and
// the clamp is said. The flat case once wrote its rows past the grid's 2048.
TEST(SparseDistanceFieldTest, OversizedLatticesAreClampedAndSaySo)
{
    // A straight curve along y, 1000 units long, on a flat lattice of 64 x 3000 nodes (rows past 2048 once
    // reached past the grid's block table).
    const CMesh strip = MakeMesh({{0.5f, 0, 0}, {0.5f, 1000, 0}}, {{0, 1, 0}});
    const float flatBox[6] = {0, 1, -1, 1001, 0, 0};
    // A cube on a lattice of 2100 layers.
    const CMesh cube = Cube();
    const float cubeBox[6] = {-1.6f, 1.6f, -1.6f, 1.6f, -1.6f, 1.6f};
    struct Case
    {
        const char* name;
        const CMesh& mesh;
        const float* box;
        int size[3];
        int clamped[3];
        const char* notice;
    } cases[] = {
        {"flat",
         strip,
         flatBox,
         {4, 3000, 1},
         {4, 2048, 1},
         "The lattice of 4 x 3000 x 1 nodes is clamped to 4 x 2048 x 1 (at most 2048 per axis)"},
        {"deep",
         cube,
         cubeBox,
         {6, 6, 2100},
         {6, 6, 2048},
         "The lattice of 6 x 6 x 2100 nodes is clamped to 6 x 6 x 2048 (at most 2048 per axis)"},
        {"fits", cube, cubeBox, {6, 6, 2048}, {6, 6, 2048}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SparseDistanceField field;
        std::ostringstream log;
        field.SetLog(&log);
        ASSERT_TRUE(field.Compute(c.mesh, c.box, c.size, 0.5f, 0.1f)) << field.GetError();
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(c.clamped[k], field.GetSize()[k]);
            EXPECT_EQ(c.clamped[k], field.GetDistanceGrid().GetSize(k));
        }
        if (c.notice == nullptr)
        {
            EXPECT_EQ("", field.GetClampNotice());
            continue;
        }
        EXPECT_EQ(0u, field.GetClampNotice().find(c.notice)) << field.GetClampNotice();
        EXPECT_NE(std::string::npos, log.str().find(c.notice)) << "the log says it too";
    }

    // The flat field holds the distance to the curve on its last row: node (i, 2047) lies at y = 1001.
    SparseDistanceField flat;
    const int size[3] = {64, 3000, 1};
    ASSERT_TRUE(flat.Compute(strip, flatBox, size, 2.0f, 0.1f));
    for (int i = 0; i < 64; i += 9)
    {
        ASSERT_TRUE(flat.GetDistanceGrid().IsSet(i, 2047, 0)) << i;
        const double x = i / 63.0;
        EXPECT_NEAR(std::hypot(x - 0.5, 1.0), flat.GetDistanceGrid().Get(i, 2047, 0), 1e-4) << i;
    }
}

namespace
{
// The bunny scan of the test data.
CMesh LoadBunny()
{
    CMesh bunny;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    return bunny;
}

// Whether p lies inside the closed mesh: its winding number, summed from the solid angles of the triangles.
bool Inside(const CMesh& mesh, const Point& p)
{
    double winding = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        double a[3][3], length[3];
        for (int k = 0; k < 3; ++k)
        {
            for (int c = 0; c < 3; ++c)
                a[k][c] = mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k))[c] - p[c];
            length[k] = std::sqrt(a[k][0] * a[k][0] + a[k][1] * a[k][1] + a[k][2] * a[k][2]);
        }
        const auto dot = [&](int i, int j)
        { return a[i][0] * a[j][0] + a[i][1] * a[j][1] + a[i][2] * a[j][2]; };
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        winding += 2 * std::atan2(det, length[0] * length[1] * length[2] + dot(0, 1) * length[2] +
                                           dot(1, 2) * length[0] + dot(2, 0) * length[1]);
    }
    return std::fabs(winding) > 2 * M_PI;
}
} // namespace

// The side grid tells inside from outside at the nodes of a real scan (thin ears, a concave neck): the
// closest-point vector points along it inside and against it outside. An open mesh gives no side where
// the nearest point is on its rim.
TEST(SparseDistanceFieldTest, SidesFollowTheMeshNormalsAndAreUnknownBeyondOpenRims)
{
    const CMesh bunny = LoadBunny();
    ASSERT_GT(bunny.GetVertexCount(), 0);
    const float box[6] = {-6, 6, -1, 11, -5, 5};
    const int size[3] = {48, 48, 40};
    SparseDistanceField field;
    ASSERT_TRUE(field.ComputeForBlending(bunny, box, size, 0.8f, 0.16f));
    const auto& sides = field.GetSideGrid();
    int wrongNear = 0, wrongFar = 0, count = 0;
    field.GetClosestPointGrid().ForEachSet(
        [&](int x, int y, int z, const ads::FixedArray<3, float>& offset)
        {
            const Toolbox::CVector<float> v(offset[0], offset[1], offset[2]);
            ++count;
            const Point p = {box[0] + 12.0f * x / 47, box[2] + 12.0f * y / 47, box[4] + 10.0f * z / 39};
            const bool known = sides.IsSet(x, y, z);
            if (v.Dot(v) > 1e-6f && (!known || (v.Dot(sides.Get(x, y, z)) > 0) != Inside(bunny, p)))
                ++(v.Dot(v) < 0.4f * 0.4f ? wrongNear : wrongFar);
        });
    // Where the closest point transform's nearest feature is not the true one (a few nodes far out in the
    // band, about a ridge), the side can be wrong; near the surface, where the blend's zero level lies,
    // never.
    EXPECT_GT(count, 1000);
    EXPECT_EQ(0, wrongNear);
    EXPECT_LT(wrongFar, count / 1000);

    // The unit square in z = 0, normal up: above and below it the side is known, beyond its rim not.
    const float squareBox[6] = {-1, 2, -1, 2, -1, 1};
    const int squareSize[3] = {13, 13, 9};
    SparseDistanceField square;
    ASSERT_TRUE(square.ComputeForBlending(FieldTestMeshes::Square(), squareBox, squareSize, 0.8f, 0.16f));
    const auto& squareSides = square.GetSideGrid();
    const auto node = [](float x, float y, float z) {
        return std::array<int, 3>{int((x + 1) * 4 + 0.5f), int((y + 1) * 4 + 0.5f), int((z + 1) * 4 + 0.5f)};
    };
    for (const auto& [at, expected] :
         std::vector<std::pair<std::array<int, 3>, int>>{{node(0.5f, 0.5f, 0.5f), -1},
                                                         {node(0.5f, 0.5f, -0.5f), 1},
                                                         {node(-0.5f, 0.5f, 0.25f), 0},
                                                         {node(0.5f, 1.5f, 0), 0}})
    {
        ASSERT_TRUE(square.GetClosestPointGrid().IsSet(at[0], at[1], at[2]));
        const bool known = squareSides.IsSet(at[0], at[1], at[2]);
        EXPECT_EQ(expected != 0, known) << at[0] << " " << at[1] << " " << at[2];
        if (known)
        {
            const auto& v = square.GetClosestPointGrid().Get(at[0], at[1], at[2]);
            EXPECT_EQ(expected > 0, squareSides.Get(at[0], at[1], at[2]).Dot({v[0], v[1], v[2]}) > 0);
        }
    }
}

// The winding number of a closed surface that folds back on itself, as scans repaired by hole filling do:
// one bottom triangle of the cube is replaced by a fan about a low peak beyond one of the triangle's edges,
// so that one face of the fan turns over. At every node of a lattice whose lines run along the cube's
// faces and edges (crossings exactly on edges and corners), the lattice winding number equals the exact
// one. Without a face the surface is not closed, and no winding is built.
TEST(LatticeWindingTest, ExactAtEveryNodeOfAFoldedCubeAndNoneForAnOpenOne)
{
    CMesh cube = FieldTestMeshes::Cube();
    std::vector<float> vertices;
    for (int v = 0; v < cube.GetVertexCount(); ++v)
        vertices.insert(vertices.end(), {cube.GetVertex(v).x, cube.GetVertex(v).y, cube.GetVertex(v).z});
    vertices.insert(vertices.end(), {0.6f, 0.6f, -0.95f}); // beyond the edge from corner 2 to corner 1
    std::vector<int> triangles = {0, 2, 8, 2, 1, 8, 1, 0, 8};
    for (int t = 1; t < cube.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            triangles.push_back(cube.GetTriangle(t).GetVertex(k));
    std::vector<FieldTestMeshes::Corners> corners;
    std::vector<std::array<float, 3>> positions;
    for (std::size_t t = 0; t < triangles.size(); t += 3)
        corners.push_back({triangles[t], triangles[t + 1], triangles[t + 2]});
    for (std::size_t v = 0; v < vertices.size(); v += 3)
        positions.push_back({vertices[v], vertices[v + 1], vertices[v + 2]});
    const CMesh folded = FieldTestMeshes::MakeMesh(positions, corners);
    const int size[3] = {31, 31, 31};
    const float lower[3] = {-1.5f, -1.5f, -1.5f}, upper[3] = {1.5f, 1.5f, 1.5f};
    LatticeWinding winding;
    ASSERT_TRUE(winding.Build(vertices, triangles, size, lower, upper));
    int wrong = 0;
    for (int z = 0; z < size[2]; ++z)
        for (int y = 0; y < size[1]; ++y)
            for (int x = 0; x < size[0]; ++x)
            {
                const Point p = {-1.5f + 0.1f * x, -1.5f + 0.1f * y, -1.5f + 0.1f * z};
                const bool onSurface = (std::fabs(std::fabs(p[0]) - 1) < 1e-4f && std::fabs(p[1]) <= 1.0001f &&
                                        std::fabs(p[2]) <= 1.0001f) ||
                                       (std::fabs(std::fabs(p[1]) - 1) < 1e-4f && std::fabs(p[0]) <= 1.0001f &&
                                        std::fabs(p[2]) <= 1.0001f) ||
                                       (std::fabs(std::fabs(p[2]) - 1) < 1e-4f && std::fabs(p[0]) <= 1.0001f &&
                                        std::fabs(p[1]) <= 1.0001f);
                if (!onSurface && (winding.WindingAt(x, y, z) > 0) != Inside(folded, p))
                    ++wrong;
            }
    EXPECT_EQ(0, wrong);
    triangles.resize(triangles.size() - 3);
    EXPECT_FALSE(IsClosedAndOriented(triangles));
    EXPECT_FALSE(winding.Build(vertices, triangles, size, lower, upper));
    EXPECT_FALSE(winding.IsBuilt());
}

// A stop answer ends the field of a real scan inside the closest point transform, after its first face,
// with "Stopped.": the grids then hold a sliver of the band. The same poll, given the go-ahead, lets the
// whole field be computed.
TEST(SparseDistanceFieldTest, AStopAnswerEndsTheFieldInsideTheTransform)
{
    const CMesh bunny = LoadBunny();
    ASSERT_GT(bunny.GetVertexCount(), 0);
    const float box[6] = {-6, 6, -1, 11, -5, 5};
    const int size[3] = {96, 96, 80};
    const auto setNodes = [](const SparseDistanceField& field)
    {
        int count = 0;
        field.GetDistanceGrid().ForEachSet([&](int, int, int, float) { ++count; });
        return count;
    };
    for (const auto& [goOn, threads] : {std::pair{true, 1}, std::pair{false, 1}, std::pair{false, 4}})
    {
        int asked = 0;
        std::pair<int*, bool> state{&asked, goOn};
        CProgressManager progress;
        progress.SetProgressCallback(
            [](int step, int total, void* data)
            {
                auto* s = static_cast<std::pair<int*, bool>*>(data);
                ++*s->first;
                EXPECT_EQ(std::make_pair(2, 3), std::make_pair(step, total)); // the step it was made with
                return s->second;
            },
            &state);
        CProgressPoll poll(&progress, 2, 3);
        SparseDistanceField field;
        field.SetPoll(&poll);
        field.SetThreadCount(threads);
        const bool done = field.ComputeForBlending(bunny, box, size, 0.8f, 0.16f);
        EXPECT_EQ(goOn, done);
        if (goOn)
        {
            EXPECT_GT(setNodes(field), 100000);
            continue;
        }
        EXPECT_EQ("Stopped.", field.GetError());
        EXPECT_EQ(1, asked) << "a stop answer is final: the poll asks no more";
        if (threads == 1)
        {
            EXPECT_LT(setNodes(field), 2000);
        }
        EXPECT_TRUE(poll.IsStopped());
        EXPECT_FALSE(poll.GoOn());
    }
}

// A closed surface folded back on itself (the cube above, one bottom triangle a fan about a low peak) that
// carries loose triangles as a decimation leaves them (narrow fins on two edges, each making its edge
// non-manifold): its sides are those of the closed surface at every node, the fold's too.
TEST(SparseDistanceFieldTest, LooseTrianglesOnAFoldedClosedSurfaceLeaveItsSidesExact)
{
    CMesh cube = FieldTestMeshes::Cube();
    std::vector<std::array<float, 3>> positions;
    for (int v = 0; v < cube.GetVertexCount(); ++v)
        positions.push_back({cube.GetVertex(v).x, cube.GetVertex(v).y, cube.GetVertex(v).z});
    positions.push_back({0.6f, 0.6f, -0.95f});
    std::vector<FieldTestMeshes::Corners> corners = {{0, 2, 8}, {2, 1, 8}, {1, 0, 8}};
    for (int t = 1; t < cube.GetTriangleCount(); ++t)
        corners.push_back(
            {cube.GetTriangle(t).GetVertex(0), cube.GetTriangle(t).GetVertex(1), cube.GetTriangle(t).GetVertex(2)});
    const CMesh folded = FieldTestMeshes::MakeMesh(positions, corners);
    std::vector<FieldTestMeshes::Corners> withFins = corners;
    for (const std::size_t t : {corners.size() - 1, corners.size() - 5})
    {
        const FieldTestMeshes::Corners face = corners[t];
        std::array<float, 3> tip;
        for (int c = 0; c < 3; ++c)
            tip[c] = 0.5f * (positions[face[0]][c] + positions[face[1]][c]) * 1.05f;
        positions.push_back(tip);
        withFins.push_back({face[1], face[0], static_cast<int>(positions.size()) - 1});
    }
    const CMesh scan = FieldTestMeshes::MakeMesh(positions, withFins);
    const Lattice lattice = Around(-1.5f, 1.5f, 61);
    SparseDistanceField field;
    ASSERT_TRUE(field.ComputeForBlending(scan, lattice.box, lattice.size, 0.5f, 0.1f));
    const auto& sides = field.GetSideGrid();
    int wrong = 0, count = 0;
    field.GetClosestPointGrid().ForEachSet(
        [&](int x, int y, int z, const ads::FixedArray<3, float>& p)
        {
            const Toolbox::CVector<float> v(p[0], p[1], p[2]);
            if (!sides.IsSet(x, y, z) || v.Length() < 0.5f * lattice.h)
                return;
            ++count;
            if ((v.Dot(sides.Get(x, y, z)) > 0) != Inside(folded, lattice.node(x, y, z)))
                ++wrong;
        });
    EXPECT_GT(count, 1000);
    EXPECT_EQ(0, wrong);
}

// One field on several threads: every grid it gives is the one-thread field's, value for value, for a closed
// scan and for an open one (whose rims take the boundary action).
TEST(SparseDistanceFieldTest, EveryThreadCountGivesTheSameGrids)
{
    const CMesh bunny = LoadBunny();
    ASSERT_GT(bunny.GetVertexCount(), 0);
    const float bunnyBox[6] = {-6, 6, -1, 11, -5, 5};
    const int bunnySize[3] = {48, 48, 41};
    const Lattice open = Around(-1.5f, 1.5f, 30);
    const auto dump = [](const SparseDistanceField& field)
    {
        std::ostringstream out;
        const auto put = [&](const auto& grid)
        {
            grid.ForEachSet(
                [&](int x, int y, int z, const auto& value)
                {
                    out << x << ' ' << y << ' ' << z << ':';
                    out.write(reinterpret_cast<const char*>(&value), sizeof(value));
                });
            out << '|' << grid.GetPresentBlockCount() << '\n';
        };
        put(field.GetDistanceGrid());
        put(field.GetSeparationGrid());
        put(field.GetClosestPointGrid());
        put(field.GetSideGrid());
        put(field.GetCapGrid());
        return out.str();
    };
    for (const bool closed : {true, false})
    {
        const CMesh mesh = closed ? bunny : Hemisphere(6);
        std::string one;
        for (const int threads : {1, 2, 3, 8})
        {
            SparseDistanceField field;
            field.SetThreadCount(threads);
            ASSERT_TRUE(closed ? field.ComputeForBlending(mesh, bunnyBox, bunnySize, 0.8f, 0.16f)
                               : field.ComputeForBlending(mesh, open.box, open.size, 0.5f, 0.1f));
            const std::string grids = dump(field);
            if (threads == 1)
                one = grids;
            else
                EXPECT_TRUE(grids == one) << (closed ? "closed" : "open") << " scan on " << threads << " threads";
        }
    }
}
