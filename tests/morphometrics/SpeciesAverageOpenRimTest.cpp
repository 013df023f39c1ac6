// The species average of two bunny scans open at their base (every triangle below y = 0.045 removed, the
// moved scan 0.1 lower) on a lattice fine enough for the blend to bend the lid beside the rim: the average
// stays open there and lies where the scans have surface, measured both ways (average to the nearest scan,
// each scan to the average) in lattice spacings; and the words of the shreds the opening's trim leaves.

#include "OpenScanAverage.h"

#include <gtest/gtest.h>

namespace
{

using OpenScanAverage::AverageOpenScans;
using OpenScanAverage::Figures;

class SpeciesAverageOpenRimTest : public testing::TestWithParam<int>
{
};

} // namespace

// The average keeps the opening the scans share and lies within 3 voxels of them: the flap of the lid the
// blend bent beside the rim, no scan's surface, goes with the lid and the words say so; nothing is said to
// lie far from every specimen. The scans lie within about 3 voxels of the average: a tooth of their jagged
// rim reaches past the trimmed rim by up to a triangle of the average.
TEST_P(SpeciesAverageOpenRimTest, TheOpenAverageLiesOnTheScansUpToItsRim)
{
    const Figures figures = AverageOpenScans(GetParam());
    EXPECT_GT(figures.rimEdges, 0);
    EXPECT_LE(figures.farFromScans, 3.0);
    EXPECT_LE(figures.farFromAverage, 3.5);
    EXPECT_NE(std::string::npos, figures.words.find("are left out, and so are "))
        << "what hangs from the lid is said removed";
    EXPECT_NE(std::string::npos,
              figures.words.find(" triangles hanging from them more than 2 voxels from every "
                                 "specimen (surface of the blend alone at the opening's rim)"))
        << figures.words;
    EXPECT_EQ(std::string::npos, figures.words.find("surface that no specimen holds")) << figures.words;
}

// The coarsest lattice where the blend bends the lid beside the rim (at 150 nothing hangs from the lid);
// bench/SpeciesAverageScansBench reports the figures at the dialog's High and Very High.
INSTANTIATE_TEST_SUITE_P(Resolutions, SpeciesAverageOpenRimTest, testing::Values(200),
                         [](const testing::TestParamInfo<int>& info)
                         { return "AtResolution" + std::to_string(info.param); });

namespace
{

// How much higher the moved scan is cut than the atlas: about 18 voxels of the Medium lattice (150).
constexpr float kRaised = 30 * 0.00104f;

class SpeciesAverageCutLevelsTest : public testing::TestWithParam<int>
{
};

} // namespace

// Scans cut far apart: between the cuts only the atlas holds surface (the tail below the moved scan's cut),
// and the average keeps it whole: its one opening is the atlas's cut, and it lies near the scans both ways
// (the moved scan, read as closed by its cap or as outside its wall just past its rim, once took a say there
// and cut the tail away, or drew it a few voxels inside the atlas).
TEST_P(SpeciesAverageCutLevelsTest, SurfaceOnlyOneScanHoldsStaysWhole)
{
    const Figures figures = AverageOpenScans(GetParam(), kRaised);
    EXPECT_EQ(1, figures.rims) << figures.words;
    EXPECT_LE(figures.farFromScans, 2.0);
    EXPECT_LE(figures.farFromAverage, 2.5);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, SpeciesAverageCutLevelsTest, testing::Values(100, 150),
                         [](const testing::TestParamInfo<int>& info)
                         { return "AtResolution" + std::to_string(info.param); });

// The scans of average-cut-levels (the atlas open below y = 0.045, the decimated copy 16 voxels higher) at
// Medium: the shreds of the blend the opening's trim leaves beside the rim are left out and said as lying at
// the opening's rim, each place at the atlas's cut (within 2 voxels of y = 0.045), none as a piece elsewhere.
TEST(SpeciesAverageRimShredsTest, ShredsBesideTheOpeningAreSaidToLieAtItsRim)
{
    const struct
    {
        const char* folder;
        const char* name;
        float base;
    } scans[] = {{TESSOREL_TEST_DATA_DIR "/average-peg/", "lapin_atlas_été.ply", 0.045f},
                 {TESSOREL_TEST_DATA_DIR "/average-decimated/", "lapin_décimé.ply", 0.0616f}};
    std::vector<CMeshBlend::CMeshData> specimens(std::size(scans));
    for (std::size_t k = 0; k < specimens.size(); ++k)
        specimens[k].GetMesh() = ScanAverage::OpenBelow(
            ScanAverage::LoadSpecimen(scans[k].folder, scans[k].name, specimens[k]), scans[k].base);
    StreamTest::TempFolder temp;
    std::string words;
    ASSERT_GT(ScanAverage::Average(specimens, temp.File(""), 150, &words).GetTriangleCount(), 0);
    const std::size_t at = words.find("apart from it at the opening's rim, ");
    ASSERT_NE(std::string::npos, at) << words;
    EXPECT_EQ(std::string::npos, words.find("apart from it (")) << words;
    // The voxel in the atlas's frame, as the words give it.
    const std::string unit = "a voxel is ";
    ASSERT_NE(std::string::npos, words.find(unit)) << words;
    const double voxel = std::stod(words.substr(words.find(unit) + unit.size()));
    // The shreds' group, to its closing bracket.
    std::size_t end = words.find(" of the blend there (", at) + 21;
    for (int depth = 1; depth > 0 && end < words.size(); ++end)
        depth += words[end] == '(' ? 1 : words[end] == ')' ? -1 : 0;
    const std::string group = words.substr(at, end - at);
    int places = 0;
    for (std::size_t around = group.find("around ("); around != std::string::npos;
         around = group.find("around (", around + 1), ++places)
        EXPECT_NEAR(0.045, std::stod(group.substr(group.find(", ", around) + 2)), 2 * voxel) << group;
    EXPECT_GE(places, 1) << words;
}
