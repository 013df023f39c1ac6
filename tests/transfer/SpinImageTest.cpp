/*
 * Checks spin images from the text file up to the choice of distinctive vertices. Files are
 * written with a rising pattern, or a falling one for chosen vertices, so that correlations are
 * known in advance to be 1 or -1. Computed images are checked on flat grids, where the weight in
 * each bin can be worked out by hand. Correlating many images at once must match the single calls
 * exactly. The last test turns one unlike image in a file into the single distinctive vertex.
 */
#include "transfer/AverageEdgeLength.h"
#include "transfer/CollectRingNeighbours.h"
#include "transfer/ComputeDistinctiveVertices.h"
#include "transfer/SpinImageFile.h"
#include "transfer/SpinImageSet.h"

#include "TransferTestBunny.h"
#include "TransferTestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include <unistd.h>

namespace
{

// Rows and columns alike, so an image has 100 values, stored row by row.
constexpr int kWidth = 10;

// A spin-image file of count images; image i is pattern, or its reverse for the listed vertices.
std::string ImageFileText(int count, const std::vector<int>& reversed = {})
{
    std::ostringstream text;
    text << count << ' ' << kWidth << '\n' << kWidth << '\n';
    for (int i = 0; i < count; ++i)
    {
        const bool reverse = std::find(reversed.begin(), reversed.end(), i) != reversed.end();
        // The value at k is k / 2, running from 0 to 49.5, or (100 - k) / 2 when reversed, running
        // from 50 down to 0.5. One is a falling straight-line function of the other, which makes
        // their correlation exactly -1.
        for (int k = 0; k < kWidth * kWidth; ++k)
            text << (reverse ? kWidth * kWidth - k : k) * 0.5f << (k % kWidth == kWidth - 1 ? '\n' : ' ');
    }
    return text.str();
}

std::string WriteTemporary(const std::string& name, const std::string& text)
{
    // The process id in the name keeps test programs that run side by side from overwriting each
    // other's files.
    const auto path =
        std::filesystem::temp_directory_path() / ("tessorel_si_" + std::to_string(::getpid()) + "_" + name);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // path is handed out.
    std::ofstream(path) << text;
    return path.string();
}

TEST(SpinImageFileTest, AcceptsAWellFormedFile)
{
    SpinImageFileContents contents;
    std::string why;
    ASSERT_TRUE(ParseSpinImageText(ImageFileText(3), 3, kWidth, contents, why)) << why;
    EXPECT_EQ(contents.count, 3u);
    ASSERT_EQ(contents.values.size(), 300u);
    // Index 101 is the second value of the second image, which shows that images follow each other
    // without a gap.
    EXPECT_FLOAT_EQ(contents.values[101], 0.5f);
}

TEST(SpinImageFileTest, RefusesBadFilesWithAReason)
{
    // One hundred values of two characters each, 200 in total. Cut to 150 characters, 75 values
    // remain and the length check refuses the text; cut to 198, 99 remain, which passes that check
    // and fails on reading value 100.
    const std::string values100 = []
    {
        std::string s;
        for (int k = 0; k < 100; ++k)
            s += "1 ";
        return s;
    }();
    // A reason is matched as a part of the message. The count -1 has to be reported as missing
    // instead of wrapping round to a huge unsigned number, and 1e999 is refused because it does
    // not fit a floating-point value.
    const struct
    {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "image count is missing"},
        {"-1 10 10", "image count is missing"},
        {"x 10 10", "image count is missing"},
        {"2 10 10 " + values100 + values100, "holds 2 images for a mesh of 1"},
        {"1 9 10 " + values100, "are 9 x 10"},
        {"1 10 10 " + values100.substr(0, 150), "too short for 100 values"},
        {"1 10 10 " + values100.substr(0, 198), "value 100 is missing"},
        {"1 10 10 nan " + values100, "value 1 is missing or not a finite"},
        {"1 10 10 inf " + values100, "value 1 is missing or not a finite"},
        {"1 10 10 1e999 " + values100, "value 1 is missing or not a finite"},
        {"1 10 10 " + values100 + "7", "more than 100 values"},
        {"4294967295 10 10 1", "holds 4294967295 images"},
    };
    for (const auto& c : cases)
    {
        SpinImageFileContents contents;
        // A marker: a refused text must leave the caller's count alone.
        contents.count = 77;
        std::string why;
        EXPECT_FALSE(ParseSpinImageText(c.text, 1, kWidth, contents, why)) << c.text.substr(0, 20);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(contents.count, 77u);
    }
    // A count that matches but cannot fit in the text is refused before anything is allocated.
    SpinImageFileContents contents;
    std::string why;
    EXPECT_FALSE(ParseSpinImageText("100000000 10 10 1 2 3", 100000000u, kWidth, contents, why));
    EXPECT_NE(why.find("too short"), std::string::npos) << why;
}

TEST(SpinImageSetTest, FileImagesAreUsedAndAMissingFileIsReported)
{
    const CMesh mesh = MakeGridMesh(3, 1.0f);
    std::string why;
    // A missing file gives no set and a reason, not computed images; falling back to those is left
    // to ForTemplate.
    EXPECT_EQ(SpinImageSet::FromFile(mesh, kWidth, 1, 90, 1, "/nonexistent/TemplateMeshSI_a.txt", why),
              nullptr);
    EXPECT_EQ(why, "it cannot be opened");

    // The 3 x 3 grid has nine vertices and the file must hold as many images. Image 4 is the
    // falling one.
    const std::string path = WriteTemporary("nine.txt", ImageFileText(9, {4}));
    auto set = SpinImageSet::FromFile(mesh, kWidth, 1, 90, 1, path, why);
    ASSERT_NE(set, nullptr) << why;
    EXPECT_FLOAT_EQ(set->GetImage(0)[3], 1.5f);
    // A copy, so it stays valid whatever the later calls do inside the set.
    const std::vector<float> first = set->GetImage(0);
    EXPECT_NEAR(set->Correlate(8, first), 1.0f, 1e-5f);
    EXPECT_NEAR(set->Correlate(4, first), -1.0f, 1e-5f);
    EXPECT_EQ(set->GetOutOfRangeCount(), 0);
    std::filesystem::remove(path);
}

TEST(SpinImageSetTest, TemplateImagesComeFromItsFileOrAreComputed)
{
    const CMesh mesh = MakeGridMesh(3, 1.0f);
    // The closing slash is needed because the file name is appended to this string directly.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("tessorel_si_folder_" + std::to_string(::getpid()) + "/"))
            .string();
    std::filesystem::create_directories(folder);
    std::string why;
    // No file: computed images (the middle vertex sees its eight neighbours).
    auto computed = SpinImageSet::ForTemplate(mesh, kWidth, 1, 90, 1, folder, "../skull", why);
    ASSERT_NE(computed, nullptr);
    const std::vector<float> image = computed->GetImage(4);
    // The vertex itself and its eight neighbours each add a total weight of 1, however that is
    // shared among the bins.
    EXPECT_NEAR(std::accumulate(image.begin(), image.end(), 0.0f), 9.0f, 1e-5f);

    // A file named after the template (one name component) is read; a bad one is refused, named.
    const std::string path = folder + "TemplateMeshSI_skull.txt";
    // The template is named "../skull", but the file lies in the folder itself as
    // TemplateMeshSI_skull.txt: the directory part of the name is dropped.
    std::ofstream(path) << ImageFileText(9);
    auto read = SpinImageSet::ForTemplate(mesh, kWidth, 1, 90, 1, folder, "../skull", why);
    ASSERT_NE(read, nullptr) << why;
    EXPECT_FLOAT_EQ(read->GetImage(4)[1], 0.5f);
    // Opening the file again empties it first, so it now holds eight images for nine vertices. The
    // set must be refused, with no fallback to computed images while a file exists.
    std::ofstream(path) << ImageFileText(8);
    EXPECT_EQ(SpinImageSet::ForTemplate(mesh, kWidth, 1, 90, 1, folder, "skull", why), nullptr);
    EXPECT_EQ(why, path + ": it holds 8 images for a mesh of 9 vertices");
    std::filesystem::remove_all(folder);
}

// On a plane every neighbour lies in the tangent plane: its weight goes to columns rows / 2 and the next.
TEST(SpinImageSetTest, PlaneImageFillsTheTangentColumnsOnly)
{
    const CMesh mesh = MakeGridMesh(21, 1.0f);
    // The middle of the 21 x 21 grid, with ten vertices to each side, so the disc of radius 9
    // counted below lies wholly within the mesh.
    const int centre = 10 * 21 + 10;
    SpinImageSet set(mesh, kWidth, 1.0f, 90, 1.0f);
    const std::vector<float> image = set.GetImage(centre);
    ASSERT_EQ(image.size(), 100u);
    float total = 0;
    int expected = 0;
    for (int r = 0; r < kWidth; ++r)
        for (int c = 0; c < kWidth; ++c)
        {
            const float v = image[static_cast<std::size_t>(r * kWidth + c)];
            if (c != 5 && c != 6)
            {
                EXPECT_EQ(v, 0.0f) << r << ' ' << c;
            }
            total += v;
        }
    // Adds 1 for each vertex nearer than 9, the centre included. The comparison is strict, so the
    // four vertices at exactly 9 along the grid lines do not count.
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        expected += (mesh.GetVertex(v) - mesh.GetVertex(centre)).Length() < 9.0f; // a <= rows - 2
    EXPECT_NEAR(total, static_cast<float>(expected), 1e-3f);
    // The vertex itself sits in bin [0][5] with full weight. Row 1 holds the four neighbours at distance 1
    // (column 5) and the four at sqrt 2, whose radial fraction goes to column 6.
    EXPECT_NEAR(image[5], 1.0f, 1e-6f);
    EXPECT_EQ(image[6], 0.0f);
    EXPECT_NEAR(image[1 * kWidth + 5] + image[1 * kWidth + 6], 8.0f, 1e-5f);
    // The distance 1.4142 lies in row 1 with a fraction of 0.4142, so the four diagonal neighbours
    // put 1.657 into column 6. The remaining 6.343 of the row's 8 is in column 5.
    EXPECT_NEAR(image[1 * kWidth + 6], 4.0f * (std::sqrt(2.0f) - 1.0f), 1e-5f);
    EXPECT_NEAR(set.Correlate(centre, image), 1.0f, 1e-5f);
}

TEST(SpinImageSetTest, NeighboursFacingAwayAddNothing)
{
    CMesh mesh = MakeGridMesh(7, 1.0f);
    const int centre = 3 * 7 + 3;
    // The normals are written through the returned reference before the set is built. The centre
    // keeps its own, so only its own weight of 1 is left, in bin [0][5].
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        if (v != centre)
            mesh.GetVertexNormal(v) = Toolbox::CVector<float>(0, 0, -1);
    SpinImageSet set(mesh, kWidth, 1.0f, 90, 1.0f);
    const std::vector<float> image = set.GetImage(centre);
    EXPECT_FLOAT_EQ(std::accumulate(image.begin(), image.end(), 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(image[5], 1.0f);
}

// The images of one vertex's neighbours correlated at once give the values and out-of-range count that
// one Correlate per neighbour gives, bit for bit, whatever the count of neighbours; also for images read
// from a file.
TEST(SpinImageSetTest, CorrelatingManyImagesEqualsCorrelatingEachOne)
{
    const CMesh bunny = TransferTestBunny::Load();
    ASSERT_GT(bunny.GetVertexCount(), 1000);
    const float edge = AverageEdgeLength(bunny);
    // Two sets, because each one counts its own out-of-range correlations. Both are asked for the
    // same pairs, so the totals can be compared at the end.
    SpinImageSet many(bunny, kWidth, edge, 90, 1), single(bunny, kWidth, edge, 90, 1);
    RingNeighbourCollector collector(bunny);
    std::vector<int> ring;
    std::vector<float> correlations;
    for (const int v : {0, 17, 400, 1234, 1838})
        for (const int rings : {0, 1, 4})
        {
            collector.Collect(rings, v, ring);
            // This also guarantees at least one entry in the list, whatever Collect gives for 0
            // rings.
            ring.push_back(v); // its own image too
            many.CorrelateWithImageOf(v, ring, correlations);
            ASSERT_EQ(correlations.size(), ring.size());
            for (std::size_t k = 0; k < ring.size(); ++k)
            {
                // NaN is unequal to itself, so two NaN results are accepted as agreement by a test
                // of their own. Other values must be exactly equal, without a tolerance.
                const float expected = single.Correlate(ring[k], single.GetImage(v));
                EXPECT_TRUE(correlations[k] == expected ||
                            (std::isnan(expected) && std::isnan(correlations[k])))
                    << v << ' ' << ring[k] << ": " << correlations[k] << " against " << expected;
            }
        }
    EXPECT_EQ(many.GetOutOfRangeCount(), single.GetOutOfRangeCount());

    const CMesh grid = MakeGridMesh(3, 1.0f);
    const std::string path = WriteTemporary("mixed.txt", ImageFileText(9, {2, 5}));
    std::string why;
    auto read = SpinImageSet::FromFile(grid, kWidth, 1, 90, 1, path, why);
    ASSERT_NE(read, nullptr) << why;
    // The list leaves out vertex 1, whose image is the one compared with. Position 0 is therefore
    // vertex 0 and position k above that is vertex k + 1, as the loop below maps it.
    read->CorrelateWithImageOf(1, {0, 2, 3, 4, 5, 6, 7, 8}, correlations);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(correlations[static_cast<std::size_t>(k)],
                  read->Correlate(k == 0 ? 0 : k + 1, read->GetImage(1)))
            << k;
    // Position 1 is vertex 2, one of the two with a falling image, while vertex 1 has the rising
    // one.
    EXPECT_NEAR(correlations[1], -1.0f, 1e-5f);
    std::filesystem::remove(path);
}

TEST(ComputeDistinctiveVerticesTest, OnlyTheUnlikeVertexIsDistinctive)
{
    const CMesh mesh = MakeGridMesh(30, 1.0f);
    // Vertex 465, well inside the 30 x 30 grid, so it has neighbours on all sides.
    const int odd = 15 * 30 + 15;
    std::string why;
    std::vector<float> scores;
    std::vector<unsigned> distinctive;

    // With the same image everywhere no vertex stands out. The scores have no spread to be scaled
    // by, which is the case where a division by zero could turn them into NaN.
    const std::string alike = WriteTemporary("alike.txt", ImageFileText(900));
    auto same = SpinImageSet::FromFile(mesh, kWidth, 1, 90, 1, alike, why);
    ASSERT_NE(same, nullptr) << why;
    ComputeDistinctiveVertices(mesh, *same, 0.5f, 70.0f, scores, distinctive);
    EXPECT_TRUE(distinctive.empty());
    ASSERT_EQ(scores.size(), 900u);
    for (const float s : scores)
        EXPECT_EQ(s, 0.0f); // equal scores stay as they are, never NaN

    const std::string oneOdd = WriteTemporary("odd.txt", ImageFileText(900, {odd}));
    auto set = SpinImageSet::FromFile(mesh, kWidth, 1, 90, 1, oneOdd, why);
    ASSERT_NE(set, nullptr) << why;
    ComputeDistinctiveVertices(mesh, *set, 0.5f, 70.0f, scores, distinctive);
    // The neighbours of the odd vertex see one unlike image among many like ones, and that must
    // not be enough to list them too.
    EXPECT_EQ(distinctive, std::vector<unsigned>{static_cast<unsigned>(odd)});
    // The scores are scaled to the range 0 to 1: the most unlike vertex gets 1, and vertex 0, far
    // from it, gets 0.
    EXPECT_FLOAT_EQ(scores[static_cast<std::size_t>(odd)], 1.0f);
    EXPECT_FLOAT_EQ(scores[0], 0.0f);
    std::filesystem::remove(alike);
    std::filesystem::remove(oneOdd);
}

} // namespace
