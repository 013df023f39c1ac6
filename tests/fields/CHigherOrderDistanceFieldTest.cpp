/*
 * Checks a lattice of polynomials fitted to the vertices and normals of a mesh, from binning and
 * fitting through to the sampled file. Each test but the last computes a field from a mesh and
 * then reads its cells back or samples it to disk, so the compute has to succeed first. Cells that
 * hold vertices are fitted, while cells without any can only get a polynomial by propagation,
 * which one test compares with a literal version. The last test calls the fit's error measure
 * directly, on points made by hand.
 */
#include "fields/CHigherOrderDistanceField.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "FieldTestMeshes.h"
#include "LiteralPropagation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

// The sphere is taken to be centred on the origin, so a vertex's position already points along its
// outward normal. Its length is the radius, which the gradient test divides out again.
CMesh SphereWithNormals(int frequency)
{
    CMesh sphere = NoisySphere::Make(frequency, 0.0f);
    for (int v = 0; v < sphere.GetVertexCount(); ++v)
    {
        const auto& p = sphere.GetVertex(v);
        sphere.GetVertexNormal(v) = Toolbox::CVector<float>(p.x, p.y, p.z);
    }
    return sphere;
}

std::filesystem::path TempPath(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("tessorel_fields_") + name);
}

// Progress callback that stops a run after a set number of calls. The count drops before it is
// compared, so calls = 3 answers true, true and then false. The data pointer registered with it
// must be a CStopAfter that outlives the run.
struct CStopAfter
{
    int calls;
    static bool Step(int, int, void* data) { return --static_cast<CStopAfter*>(data)->calls > 0; }
};

} // namespace

TEST(CHigherOrderDistanceFieldTest, ClampsCellCountsAndBinsVerticesWithNormals)
{
    CMesh sphere = SphereWithNormals(3);
    sphere.GetVertexNormal(0) = Toolbox::CVector<float>(0, 0, 0);
    CHigherOrderDistanceField field;
    // The counts asked for are 2, 5000 and 4: the first is raised to 3, the second lowered to 1000
    // and the third kept, and the loops below rely on these clamped sizes.
    ASSERT_TRUE(field.ComputeHigherOrderDistanceField(sphere, CProgressManager(), 2, 5000, 4, 100, 100, 100));
    EXPECT_EQ(field.GetCellCount(0), 3);
    EXPECT_EQ(field.GetCellCount(1), 1000);
    EXPECT_EQ(field.GetCellCount(2), 4);
    std::size_t binned = 0;
    bool zeroNormalBinned = false;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 1000; ++j)
            for (int i = 0; i < 3; ++i)
                for (unsigned v : field.GetCellList(i, j, k))
                {
                    ++binned;
                    zeroNormalBinned = zeroNormalBinned || v == 0;
                }
    EXPECT_FALSE(zeroNormalBinned);
    // With vertex 0 left out for its zero normal, more entries than this would mean that some
    // vertex is listed twice.
    EXPECT_LE(binned, static_cast<std::size_t>(sphere.GetVertexCount() - 1));
    EXPECT_EQ(field.GetOuterBox()[0], 0.0f);
}

TEST(CHigherOrderDistanceFieldTest, SphereFieldVanishesAtVerticesWithGradientAlongTheScaledNormal)
{
    const CMesh sphere = SphereWithNormals(12);
    CHigherOrderDistanceField field;
    ASSERT_TRUE(field.ComputeHigherOrderDistanceField(sphere, CProgressManager(), 12, 12, 12, 100, 100, 100));
    const float* origin = field.GetOrigin();
    const float* outer = field.GetOuterBox();
    // The longest side of a cell divided by 100: the odd entries of the outer box, measured from
    // the origin, are its extents, shared among 12 cells. Fitted gradients have this length, and
    // the tolerances are multiples of it.
    const float scale = std::max({outer[1], outer[3], outer[5]}) / (100.0f * 12);
    int checked = 0;
    for (int v = 0; v < sphere.GetVertexCount(); v += 7)
    {
        const auto& p = sphere.GetVertex(v);
        // The field works in coordinates relative to its origin, not in those of the mesh.
        const float at[3] = {p.x - origin[0], p.y - origin[1], p.z - origin[2]};
        float value = 0;
        ASSERT_TRUE(field.EvaluateAt(at, value));
        EXPECT_NEAR(value, 0.0f, 0.05f * scale * 12) << v;
        ++checked;
    }
    // Each fitted cell's polynomial vanishes at its vertices with the scaled normal as gradient.
    int fitted = 0;
    for (int k = 0; k < 12; ++k)
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < 12; ++i)
            {
                const CPolynomial& polynomial = field.GetItem(i, j, k).polynomial;
                const auto& list = field.GetCellList(i, j, k);
                // With an empty list the cell has no vertices to check and any polynomial in it
                // came by propagation; an empty polynomial would evaluate to 1.
                if (list.empty() || polynomial.IsEmpty())
                    continue;
                ++fitted;
                std::vector<int> sources;
                const CPolynomial d[3] = {polynomial.DifferentiateX(sources),
                                          polynomial.DifferentiateY(sources),
                                          polynomial.DifferentiateZ(sources)};
                for (unsigned v : list)
                {
                    const auto& p = sphere.GetVertex(static_cast<int>(v));
                    const float at[3] = {p.x - origin[0], p.y - origin[1], p.z - origin[2]};
                    EXPECT_NEAR(polynomial.Evaluate(at[0], at[1], at[2]), 0.0f, 0.1f * scale);
                    const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                    for (int a = 0; a < 3; ++a)
                        EXPECT_NEAR(d[a].Evaluate(at[0], at[1], at[2]), scale * p[a] / r, 0.1f * scale);
                }
            }
    // Guards against loops that pass because they skipped nearly everything.
    EXPECT_GT(fitted, 100);
    EXPECT_GT(checked, 50);
}

TEST(CHigherOrderDistanceFieldTest, FastPropagationGivesTheLiteralPolynomials)
{
    const CMesh sphere = SphereWithNormals(6);
    CHigherOrderDistanceField fast, literal;
    // Three different counts, so that a mix-up of axes shows in the comparison.
    ASSERT_TRUE(fast.ComputeHigherOrderDistanceField(sphere, CProgressManager(), 14, 11, 9, 100, 100, 100));
    ASSERT_TRUE(
        literal.ComputeHigherOrderDistanceField(sphere, CProgressManager(), 14, 11, 9, 100, 100, 100));
    // Undo the propagation of the literal copy: refit only.
    for (int k = 0; k < 9; ++k)
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 14; ++i)
                if (literal.GetCellList(i, j, k).empty())
                    literal.GetItem(i, j, k).polynomial = CPolynomial();
    // Both fields were fitted from the same mesh with the same counts, so after this only the way
    // of propagating can make them differ.
    PropagateLiterally(literal);
    int filled = 0;
    for (int k = 0; k < 9; ++k)
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 14; ++i)
            {
                const auto& a = fast.GetItem(i, j, k).polynomial.GetTerms();
                const auto& b = literal.GetItem(i, j, k).polynomial.GetTerms();
                ASSERT_EQ(a.size(), b.size()) << i << " " << j << " " << k;
                for (std::size_t t = 0; t < a.size(); ++t)
                {
                    EXPECT_EQ(a[t].Key(), b[t].Key());
                    // Exact equality of floats: the fast propagation has to round as the literal
                    // one does, so a mere change in its order of summing can fail here.
                    EXPECT_EQ(a[t].coefficient, b[t].coefficient);
                }
                filled += !a.empty();
            }
    // Two empty fields would also compare equal, so at least 462 of the 1386 cells must hold
    // terms.
    EXPECT_GE(filled, 14 * 11 * 9 / 3);
}

TEST(CHigherOrderDistanceFieldTest, MeshWithinOneCellEndsAndLeavesTheRestUndefined)
{
    const CMesh tiny = FieldTestMeshes::MakeMesh({{0, 0, 0}, {1e-3f, 0, 0}, {0, 1e-3f, 0}}, {{0, 1, 2}});
    CMesh mesh = tiny;
    for (int v = 0; v < 3; ++v)
        mesh.GetVertexNormal(v) = Toolbox::CVector<float>(0, 0, 1);
    CHigherOrderDistanceField field;
    ASSERT_TRUE(field.ComputeHigherOrderDistanceField(mesh, CProgressManager(), 5, 5, 5, 100, 100, 100));
    const std::filesystem::path path = TempPath("one_cell.bds");
    const auto result = field.ConvertToScalarField(path.string(), CProgressManager(), 4, 4, 4);
    ASSERT_TRUE(result.written) << result.error;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A header of 32 bytes and 4 x 4 x 4 floats, 288 bytes in all; the samples per axis are
    // independent of the 5 cells.
    ASSERT_EQ(bytes.size(), 32u + 4u * 64u);
    int undefined = 0;
    for (int s = 0; s < 64; ++s)
    {
        float value;
        std::memcpy(&value, &bytes[32 + 4 * s], 4);
        undefined += value == CHigherOrderDistanceField::kUndefinedValue;
    }
    EXPECT_GT(undefined, 0);
    std::filesystem::remove(path);
}

TEST(CHigherOrderDistanceFieldTest, ScalarFileHasTheHeaderAndRangeAndFailuresKeepTheOldFile)
{
    const CMesh sphere = SphereWithNormals(8);
    CHigherOrderDistanceField field;
    ASSERT_TRUE(field.ComputeHigherOrderDistanceField(sphere, CProgressManager(), 30, 30, 30, 100, 100, 100));
    const std::filesystem::path path = TempPath("sphere.bds");
    const auto result = field.ConvertToScalarField(path.string(), CProgressManager(), 100, 100, 100);
    ASSERT_TRUE(result.written) << result.error;
    // 32 bytes of header and 100 x 100 x 100 floats of 4 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 4000032u);
    std::ifstream in(path, std::ios::binary);
    std::uint32_t header[5];
    float size[3];
    in.read(reinterpret_cast<char*>(header), 20);
    in.read(reinterpret_cast<char*>(size), 12);
    EXPECT_EQ(header[0], 257u);
    EXPECT_EQ(header[1], 1u);
    EXPECT_EQ(header[4], 100u);
    const float* inner = field.GetInnerBox();
    EXPECT_EQ(size[0], inner[1] - inner[0]);
    // The fitted gradient points along the outward normal, so values fall below zero inside the
    // sphere and rise above it outside; the samples must reach both sides.
    EXPECT_LT(result.minimum, 0.0f);
    EXPECT_GT(result.maximum, 0.0f);
    char expected[96];
    std::snprintf(expected, sizeof expected, "Min: %1.8g  Max: %1.8g", result.minimum, result.maximum);
    EXPECT_EQ(result.rangeText, expected);

    // A folder in place of the file: the write fails, the folder stays.
    const std::filesystem::path folder = TempPath("a_folder.bds");
    std::filesystem::create_directories(folder);
    const auto failed = field.ConvertToScalarField(folder.string(), CProgressManager(), 10, 10, 10);
    EXPECT_FALSE(failed.written);
    EXPECT_FALSE(failed.error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // Cancelled while sampling: nothing is written, the old file stays.
    CStopAfter stop{3};
    CProgressManager stopping;
    stopping.SetProgressCallback(&CStopAfter::Step, &stop);
    const auto cancelled = field.ConvertToScalarField(path.string(), stopping, 10, 10, 10);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.written);
    // The third progress call answered stop. A finished 10 x 10 x 10 file would have 4032 bytes,
    // so the size tells the old file from a new one.
    EXPECT_EQ(std::filesystem::file_size(path), 4000032u);
    std::filesystem::remove(path);
    std::filesystem::remove(folder);
}

TEST(CHigherOrderDistanceFieldTest, FitErrorDropsTheWorstPointOnlyFromNineOn)
{
    // The plane z = 0 with unit normals, one point far off it.
    for (const std::size_t count : {8u, 9u})
    {
        std::vector<Toolbox::CPoint<float>> points;
        std::vector<Toolbox::CVector<float>> normals;
        std::vector<unsigned> indices;
        for (std::size_t r = 0; r < count; ++r)
        {
            points.emplace_back(0.1f * r, 0.05f * (r % 3), r == 4 ? 2.0f : 0.0f);
            normals.emplace_back(0.0f, 0.0f, 1.0f);
            indices.push_back(static_cast<unsigned>(r));
        }
        CPolynomial plane;
        plane.SetCoefficients({0, 0, 0, 1}, 1, 0); // z
        // The normals equal the gradient of z, so only the stray point's distance of 2 counts: 2 /
        // 32 = 0.0625 for eight points and 2 / 36, about 0.0556, for nine. The error thus still
        // covers the point that the call drops from indices.
        const float error = CHigherOrderDistanceField::ComputeFitError(plane, indices, points, normals, 1);
        EXPECT_NEAR(error, 2.0f / (4 * count), 1e-6) << count;
        EXPECT_EQ(indices.size(), count == 9 ? 8u : 8u) << count;
        EXPECT_EQ(std::count(indices.begin(), indices.end(), 4u), count == 9 ? 0 : 1) << count;
    }
}
