/*
 * Takes meshes through the blend to an extracted surface and compares the result with shapes known
 * in closed form. In the first test each painted sphere's distance field is added to shared
 * accumulators. These are normalised only after the last scan, and unit vectors are derived from
 * the normalised offsets before extraction. The second test bypasses the accumulators and fills
 * the grids by hand with values that leave nothing to rescale by.
 */
#include "common/MeshVolume.h"
#include "fields/BlendAccumulators.h"
#include "fields/BuildColoredMesh.h"
#include "fields/GridConversions.h"
#include "fields/PropagationSurface.h"
#include "fields/SparseDistanceField.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/NoisySphere.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Scales a noise-free sphere mesh about the origin, so every vertex ends up radius times as far
// out, and gives all vertices one colour.
CMesh PaintedSphere(float radius, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    CMesh mesh = NoisySphere::Make(12, 0.0f);
    mesh.SetColored(true);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        auto& p = mesh.GetVertex(v);
        p = Toolbox::CPoint<float>(p.x * radius, p.y * radius, p.z * radius);
        std::uint8_t* c = mesh.GetVertexColor(v);
        c[0] = r, c[1] = g, c[2] = b;
    }
    return mesh;
}

} // namespace

// A red and a blue concentric sphere blended at equal weights: one closed, purple surface midway, facing out.
TEST(PropagationSurfaceTest, TwoConcentricSpheresBlendIntoTheMiddleSphere)
{
    const float r1 = 0.5f, r2 = 0.7f;
    const int n = 48;
    const float box[6] = {-1, 1, -1, 1, -1, 1};
    const int size[3] = {n, n, n};
    // Node spacing, 2/47 or about 0.043. The vertex tolerance of 2h, about 0.085, is less than the
    // 0.1 between the middle and either input sphere, so a surface lying on an input would fail.
    const double h = 2.0 / (n - 1);
    CBlendAccumulators sums;
    for (const CMesh& mesh : {PaintedSphere(r1, 255, 0, 0), PaintedSphere(r2, 0, 0, 255)})
    {
        SparseDistanceField field;
        // The band of 0.3 must span the gap of 0.2 between the spheres, so that both fields have
        // values around radius 0.6.
        ASSERT_TRUE(field.ComputeForBlending(mesh, box, size, 0.3f, 0.3f)) << field.GetError();
        ASSERT_TRUE(AccumulateBlendField(sums, field, 0.5f, false));
    }
    ASSERT_TRUE(NormalizeBlendFields(sums, 1.0f));
    SparseGridHashWithDefault<Toolbox::CVector<float>> unit;
    ASSERT_TRUE(NormalizeVectorGrid(sums.weightedOffsetGrid, unit));

    PropagationSurface surface(sums.weightedSquaredDistanceGrid, sums.weightedSeparationGrid,
                               sums.weightedOffsetGrid, unit, &sums.alignedOffsetGrid);
    std::vector<Toolbox::CPoint<float>> points;
    std::vector<Color> colors;
    std::vector<IsoTriangleIndices> triangles;
    ASSERT_TRUE(surface.ExtractSurface(0.0, points, colors, triangles));
    ASSERT_EQ(colors.size(), points.size());

    CMesh blended, largest;
    ASSERT_TRUE(BuildColoredMeshFromGrid(points, triangles, sums.weightedColorGrid, blended));
    blended.ExtractLargestComponent(largest);
    std::vector<std::vector<int>> components;
    largest.FindConnectedComponents(components);
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(ClosedManifoldReport(largest), "");
    const double middle = (r1 + r2) / 2;
    for (int v = 0; v < largest.GetVertexCount(); ++v)
    {
        const auto& p = largest.GetVertex(v);
        ASSERT_NEAR(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z), middle, 2 * h);
        const std::uint8_t* c = largest.GetVertexColor(v);
        // Half of 255 is 127.5, so equal weights give about 127 in red and blue, while green is 0
        // in both inputs.
        ASSERT_NEAR(c[0], 127, 3);
        ASSERT_EQ(c[1], 0);
        ASSERT_NEAR(c[2], 127, 3);
    }
    EXPECT_GT(SignedVolume(largest), 0);
    // The tolerance of 0.05 on a volume of about 0.905 admits mean radii of roughly 0.589 to
    // 0.611, far tighter than the check on each vertex.
    EXPECT_NEAR(SignedVolume(largest), 4.0 / 3 * M_PI * middle * middle * middle, 0.05);
}

TEST(PropagationSurfaceTest, FieldsThatCannotBeRescaledDoNotPoisonTheSurface)
{
    // A single sheet: vectors all along +z on a slab, C pointing to the plane z = 0.5 from both sides.
    const int n = 8;
    SparseGridHashWithDefault<float> a, b(0.5f);
    SparseGridHashWithDefault<Toolbox::CVector<float>> c, p;
    const float lower[3] = {0, 0, 0}, upper[3] = {1, 1, 1};
    for (auto* g : {&a, &b})
        g->Allocate(n, n, n), g->SetCorners(lower, upper);
    c.Allocate(n, n, n), c.SetCorners(lower, upper);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                // With 8 layers no node lies on the plane: layer 3 gives about +0.071 and layer 4
                // about -0.071, so no vector has zero length when normalised.
                const float dz = 0.5f - z / float(n - 1);
                c.GetRef(x, y, z) = Toolbox::CVector<float>(0, 0, dz);
                // Dividing by this maximum would give 0/0, and a constant B likewise has a range
                // of zero.
                a.GetRef(x, y, z) = 0;    // largest A is 0
                b.GetRef(x, y, z) = 0.5f; // B constant
            }
    ASSERT_TRUE(NormalizeVectorGrid(c, p));
    PropagationSurface surface(a, b, c, p, nullptr);
    std::vector<Toolbox::CPoint<float>> points;
    std::vector<Color> colors;
    std::vector<IsoTriangleIndices> triangles;
    ASSERT_TRUE(surface.ExtractSurface(0.0, points, colors, triangles));
    for (const auto& point : points)
    {
        ASSERT_TRUE(std::isfinite(point.z));
        EXPECT_NEAR(point.z, 0.5f, 1e-5);
    }
    for (const Color& colour : colors)
        EXPECT_TRUE(std::isfinite(colour.r) && std::isfinite(colour.g) && std::isfinite(colour.b));
    // A NaN written back into the caller's grid would fail here, since NaN equals nothing.
    EXPECT_EQ(a.Get(3, 3, 3), 0.0f);
}
