// The atlas of a species average: the project's atlas is offered and chosen at first whether or not it is
// among the selected models, and an atlas that is not averaged aligns and frames the average without
// adding its own shape to it.

#include "AtlasScene.h"
#include "ScanAverage.h"
#include "TreeScans.h"
#include "common/StoreSpecimen.h"

#include "project/CModelDatabase.h"
#include "project/FindSpeciesAverageAtlases.h"

#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Point = Toolbox::CPoint<float>;

// Ten specimens, nine named as museums name them ("NHMUK 1890.3.4.1", ...) and all paired with the atlas,
// which lies among them in the project but not first.
TEST(FindSpeciesAverageAtlasesTest, TheModelTheOthersArePairedWithIsOfferedAndChosen)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("study.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    CMesh plane;
    AtlasScene::MakePlane(plane);
    CLandmarkData atlasData;
    AtlasScene::BuildAtlas(atlasData);
    std::vector<CLandmarkData> specimens(9);
    std::vector<int> ids;
    for (std::size_t k = 0; k < specimens.size(); ++k)
    {
        AtlasScene::BuildSpecimen(specimens[k], "NHMUK 1890.3.4." + std::to_string(k + 1), {});
        AtlasScene::MirrorPairs(specimens[k], atlasData);
    }
    for (std::size_t k = 0; k < specimens.size(); ++k)
    {
        if (k == 4)
            ids.push_back(StoreSpecimen(database, "atlas.ply", plane, atlasData));
        ids.push_back(StoreSpecimen(database, specimens[k].GetModelName(), plane, specimens[k]));
    }
    const int atlas = ids[4];
    std::vector<int> offered;
    // All ten selected: the atlas is chosen where it stands.
    EXPECT_EQ(4, FindSpeciesAverageAtlases(database, ids, offered));
    EXPECT_EQ(ids, offered);
    // Three specimens without the atlas: it is offered after them and chosen.
    const std::vector<int> three = {ids[0], ids[1], ids[6]};
    EXPECT_EQ(3, FindSpeciesAverageAtlases(database, three, offered));
    EXPECT_EQ((std::vector<int>{ids[0], ids[1], ids[6], atlas}), offered);
}

// The bunny as the atlas and two copies stretched 1.3 times along x: averaged with the atlas, the average
// is stretched about 1.2 times; aligned through it without averaging it, 1.3 times, in the atlas's frame.
TEST(SpeciesAverageAtlasTest, AnAtlasThatIsNotAveragedAddsNothingToTheShape)
{
    const CMesh bunny = ScanAverage::LoadBunny();
    const std::vector<Point> points = TreeScans::ExtremePoints(bunny);
    const auto proportion = [](const CMesh& mesh)
    {
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 2; ++k)
                lo[k] = std::min(lo[k], mesh.GetVertex(v)[k]), hi[k] = std::max(hi[k], mesh.GetVertex(v)[k]);
        return (hi[0] - lo[0]) / (hi[1] - lo[1]);
    };
    const float plain = proportion(bunny);
    for (const bool averaged : {true, false})
    {
        SCOPED_TRACE(averaged ? "atlas averaged" : "atlas not averaged");
        std::vector<CMeshBlend::CMeshData> specimens(3);
        AtlasScene::MakeScanSpecimen(specimens[0], "atlas.ply", bunny, points,
                                     TreeScans::Move(0, Point(), 1));
        AtlasScene::MakeScanSpecimen(specimens[1], "s1.ply", bunny, points,
                                     TreeScans::Move(0.5f, Point(3, 1, 0), 1.3f));
        AtlasScene::MakeScanSpecimen(specimens[2], "s2.ply", bunny, points,
                                     TreeScans::Move(-0.4f, Point(0, 2, 1), 1.3f));
        for (std::size_t k = 1; k < specimens.size(); ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        StreamTest::TempFolder temp;
        const CMesh average = ScanAverage::Average(specimens, temp.File(""), 60, nullptr, averaged);
        const float stretch = proportion(average) / plain;
        std::cout << "[ figures  ] stretch " << stretch << "\n";
        EXPECT_NEAR(averaged ? 1.2f : 1.3f, stretch, 0.03f);
    }
}
