// The write-back of the point sets a plug-in operation stored: when it writes, what it refuses, what it
// asks and what its closing words say the project holds.
#include "PluginOperationFixture.h"

namespace
{
class PluginWriteBackTest : public PluginOperationTest
{
};

// A stored point that the specimen already has, placed elsewhere, replaces the specimen's own only when the
// user says Yes; either way the specimen keeps its points, primitives and its pairing with the atlas.
TEST_F(PluginWriteBackTest, StoredPointSetsAreWrittenBackOnlyAfterSuccessAndNeverIntoTheAtlas)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const CLandmarkData atlasBefore = ReadLandmarks(ids[0]);
    const CLandmarkData before = ReadLandmarks(ids[1]);
    ASSERT_GT(before.GetNumberOfCorrespondences(), 0);
    std::string report;
    const auto untouched = ProjectBytes();
    auto failing = Host(plugin, 3, {ids[0], ids[1]});
    EXPECT_FALSE(RunOn(*failing, report)) << "stores, then answers false";
    EXPECT_EQ(untouched, ProjectBytes()) << "nothing written back after a false answer";
    EXPECT_EQ(
        "Nothing was written back into \"s1.ply\": the operation failed; its landmarks are as they were.",
        failing->GetClosingWords(true));

    for (const bool yes : {false, true})
    {
        SCOPED_TRACE(yes);
        asked.clear();
        answerYes = yes;
        ASSERT_TRUE(Run(plugin, 2, {ids[0], ids[1]}, report)) << report;
        EXPECT_NE(std::string::npos, TakeLog("HostServicesPlugin.so").find("stored not all"))
            << "the atlas refused";
        ASSERT_EQ(1u, asked.size());
        EXPECT_EQ(
            0u, asked[0].find("The operation \"Store points\" of the plug-in \"Host Services Test\" placed 1 "
                              "landmark point that \"s1.ply\" already has"))
            << asked[0];
        const CLandmarkData after = ReadLandmarks(ids[1]);
        ASSERT_EQ(before.GetNumberOfPoints(), after.GetNumberOfPoints()) << "the specimen's own points";
        EXPECT_EQ(before.GetNumberOfSinglePoints(), after.GetNumberOfSinglePoints());
        EXPECT_FLOAT_EQ(before.GetPoint(2).position.x + (yes ? 10.0f : 0.0f), after.GetPoint(2).position.x)
            << "point \"3\"";
        EXPECT_FLOAT_EQ(before.GetPoint(0).position.x, after.GetPoint(0).position.x)
            << "\"0\" and past-the-end are ignored";
        ASSERT_EQ(before.GetNumberOfCorrespondences(), after.GetNumberOfCorrespondences());
        const int pairing = after.FindCorrespondence("atlas.ply");
        ASSERT_GE(pairing, 0) << "still paired with the atlas";
        EXPECT_EQ(before.GetCorrespondence(pairing)->GetNumberOfSinglePointPairs(),
                  after.GetCorrespondence(pairing)->GetNumberOfSinglePointPairs());
        EXPECT_FLOAT_EQ(atlasBefore.GetPoint(2).position.x, ReadLandmarks(ids[0]).GetPoint(2).position.x);
    }
}

// A type-3 operation keeps points for s1 (point "3" moved by 10), then hands over a mesh the host refuses:
// the run fails and the write-back is refused before anything of it is written, so running it again moves
// nothing either. Where the operation stored a result before the refusal, the closing box says first what
// the project holds.
TEST_F(PluginWriteBackTest, ARefusedResultRefusesTheWriteBackBeforeAnythingIsWritten)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const float pointThree = ReadLandmarks(ids[1]).GetPoint(2).position.x;
    const auto keeps = [](const std::string& group, const std::string& result)
    {
        return "The project keeps what the operation stored before it ended, in the group \"" + group +
               "\": \"" + result + "\".\r\n\r\n";
    };
    const struct
    {
        int operation;
        std::string holds[2]; // the closing box's first paragraph in each run, when a result was stored
    } cases[] = {
        {9, {"", ""}},
        {10, {keeps("Plugin Result", "Kept result"), keeps("Plugin Result (1)", "Kept result (1)")}},
    };
    for (const auto& c : cases)
        for (int run = 1; run <= 2; ++run)
        {
            SCOPED_TRACE(testing::Message() << "operation " << c.operation << ", run " << run);
            const auto before = ProjectBytes();
            asked.clear();
            auto host = Host(plugin, c.operation, {ids[0], ids[1]});
            std::string report;
            EXPECT_FALSE(RunOn(*host, report));
            EXPECT_NE(std::string::npos, TakeLog("HostServicesPlugin.so").find("refused added no"));
            EXPECT_TRUE(asked.empty()) << "no write-back question: " << asked.front();
            EXPECT_FLOAT_EQ(pointThree, ReadLandmarks(ids[1]).GetPoint(2).position.x) << "s1 never moved";
            const std::string& holds = c.holds[run - 1];
            if (holds.empty())
            {
                EXPECT_EQ(before, ProjectBytes()) << "the project unchanged";
            }
            const std::string box = DescribePluginRunEnd(false, false, host->DescribeOperation(), report,
                                                         host->GetClosingWords(true));
            EXPECT_EQ(0u, box.find(holds + "Nothing was written back into \"s1.ply\": a part of the "
                                           "operation's result was refused (below); its landmarks are as "
                                           "they were.\r\n\r\nAn error occurred during the plugin "
                                           "operation.\r\n\r\nThe mesh of a result from \""))
                << box;
        }
}

// Stop asked, the plug-in ran on and kept points: the write-back is asked for first, naming the run as one
// the user asked to stop; No writes nothing and says so, Yes writes as any run does.
TEST_F(PluginWriteBackTest, ResultsOfARunAskedToStopAreWrittenBackOnlyAfterTheUsersWord)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const float pointThree = ReadLandmarks(ids[1]).GetPoint(2).position.x;
    for (const bool yes : {false, true})
    {
        SCOPED_TRACE(yes);
        asked.clear();
        answerYes = yes;
        auto host = Host(plugin, 2, {ids[0], ids[1]});
        host->callbacks.isStopAsked = [] { return true; };
        std::string report;
        ASSERT_TRUE(RunOn(*host, report)) << report;
        ASSERT_EQ(yes ? 2u : 1u, asked.size());
        EXPECT_EQ("You asked \"Store points\" of the plug-in \"Host Services Test\" to stop, but the plug-in "
                  "did not stop: it ran on to its end and stored landmark points for \"s1.ply\".\r\nWrite "
                  "them back into the project?\r\n\r\nThese results come from a run you asked to stop. No "
                  "leaves the landmarks of the specimen as they are.",
                  asked[0]);
        EXPECT_FLOAT_EQ(pointThree + (yes ? 10.0f : 0.0f), ReadLandmarks(ids[1]).GetPoint(2).position.x);
        const std::string words = host->GetClosingWords();
        EXPECT_EQ(yes ? std::string::npos : 0u,
                  words.find("Nothing was written back into \"s1.ply\": you chose not to keep the results "
                             "of a run you asked to stop; its landmarks are as they were."))
            << words;
        EXPECT_EQ(yes, words.find("1 landmark point moved") != std::string::npos) << words;
    }
}

// The operation moves s1's point "3" while s1, edited meanwhile in a pane, gains a point there; the user
// keeps the pane's landmarks over those written back: the closing words say what the project holds
// (the pane's), not what was written back.
TEST_F(PluginWriteBackTest, ThePanesLandmarksKeptOverTheWriteBackAreWhatTheClosingWordsTell)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    CMeshData pane;
    pane.SetStorage(CMeshDatabase::Create(ids[1], &database));
    bool newer = false;
    ASSERT_TRUE(pane.ReadLandmarks(newer));
    CLandmarkData& held = pane.GetLandmarks();
    const float pointThree = held.GetPoint(2).position.x;
    CLandmarkPoint placed;
    placed.position = Toolbox::CPoint<float>(0.5f, 0.5f, 0.5f);
    held.AddSinglePoint(held.FindOrAddPoint(placed, -1));
    const int panePoints = held.GetNumberOfPoints();

    answerYes = true; // the write-back moves point "3"
    auto host = Host(plugin, 2, {ids[0], ids[1]});
    std::string report;
    ASSERT_TRUE(RunOn(*host, report)) << report;
    ASSERT_NE(std::string::npos, host->GetClosingWords().find("\"s1.ply\": 1 landmark point moved"));
    // The end of the task as the project view settles it: both changed, the user keeps the pane's.
    CMeshData::Reload outcome = CMeshData::Reload::kUnchanged;
    ASSERT_TRUE(pane.ReloadLandmarks(newer, outcome));
    ASSERT_EQ(CMeshData::Reload::kConflict, outcome);
    ASSERT_TRUE(pane.WriteLandmarks());
    for (const int id : host->itemIds)
        if (pane.RefersToItem(id))
            host->NotePaneKept(id, "A", pane.GetLandmarks());

    const CLandmarkData stored = ReadLandmarks(ids[1]);
    EXPECT_EQ(panePoints, stored.GetNumberOfPoints());
    EXPECT_FLOAT_EQ(pointThree, stored.GetPoint(2).position.x);
    EXPECT_EQ(
        "Written back into the project:\r\n\"s1.ply\": holds the landmarks of pane A (" +
            std::to_string(panePoints) +
            " landmark points), kept at your answer in place of those "
            "written back.\r\n\r\nThe point set \"Store points\" of the plug-in \"Host Services Test\" gave "
            "for the atlas \"atlas.ply\" was not written back: the atlas is the operation's template, whose "
            "landmarks a run never changes.",
        host->GetClosingWords());
}

TEST_F(PluginWriteBackTest, StoredPointSetsAreKeptOnlyForTheOperationsItems)
{
    CPluginOperationHelperV3 host;
    host.database = &database;
    host.itemIds = {ids[0], ids[1]};
    host.atlasId = ids[0];
    TessorelPlugin::LANDMARKPOINTS first;
    first.points.Resize(2);
    TessorelPlugin::LANDMARKPOINTS second;
    second.points.Resize(3);
    EXPECT_FALSE(host.StoreNamedPointSet(ids[0], &first)) << "the atlas";
    EXPECT_EQ(
        "The point set the plug-in operation gave for the atlas \"atlas.ply\" was not written back: the "
        "atlas is the operation's template, whose landmarks a run never changes.",
        host.GetClosingWords())
        << "the closing words say the atlas's set was left out";
    EXPECT_FALSE(host.StoreNamedPointSet(ids[2], &first)) << "not among the operation's items";
    EXPECT_FALSE(host.StoreNamedPointSet(ids[1], nullptr));
    EXPECT_TRUE(host.StoreNamedPointSet(ids[1], &first));
    EXPECT_TRUE(host.StoreNamedPointSet(ids[1], &second));
    ASSERT_EQ(1u, host.GetStoredPointSets().size());
    EXPECT_EQ(3, host.GetStoredPointSets().at(ids[1]).points.count) << "the second set replaces the first";
    EXPECT_EQ(0, host.Reserved(-5, 12));
}

// A stored set with a point that is not a number is refused (false) and the run's report names the set
// and the point; the specimen's landmarks stay as they were.
TEST_F(PluginWriteBackTest, StoredSetsWithPointsThatAreNoNumbersAreRefusedAndSaid)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    const CLandmarkData before = ReadLandmarks(ids[1]);
    std::string report;
    EXPECT_FALSE(Run(plugin, 8, {ids[0], ids[1]}, report));
    EXPECT_EQ("ran 8\nstored false\nstored false\n", TakeLog("MisbehavingPlugin.so")) << "atlas, then s1";
    for (const char* set : {"atlas.ply", "s1.ply"})
        EXPECT_NE(std::string::npos, report.find("The point set for \"" + std::string(set) +
                                                 "\" from \"Store NaN points\" of the plug-in \"Misbehaving "
                                                 "Test\" was not taken: point 1 (named \""))
            << report;
    EXPECT_NE(std::string::npos, report.find("\") has a coordinate that is not a finite number.\r\n"));
    EXPECT_EQ(0u, DescribePluginRunEnd(false, false, "", report).find("An error occurred"));
    const CLandmarkData after = ReadLandmarks(ids[1]);
    ASSERT_EQ(before.GetNumberOfPoints(), after.GetNumberOfPoints());
    EXPECT_EQ(before.GetPoint(0).position, after.GetPoint(0).position);
}

// Stored points whose names are no landmark numbers of the atlas are said to be left out, not taken as
// points the item already held; a set stored without points is said as such.
TEST_F(PluginWriteBackTest, TheWriteBackNamesStoredPointsItCouldNotPlace)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    auto host = Host(plugin, 8, {ids[0], ids[1], ids[2]});
    TessorelPlugin::LANDMARKPOINTS named;
    named.points.Resize(2);
    named.points.data[0].name = "tip";
    named.points.data[1].name = "7";
    ASSERT_TRUE(host->StoreNamedPointSet(ids[1], &named));
    TessorelPlugin::LANDMARKPOINTS empty;
    ASSERT_TRUE(host->StoreNamedPointSet(ids[2], &empty));
    empty.points.count = -4;
    EXPECT_FALSE(host->StoreNamedPointSet(ids[2], &empty));
    empty.points.count = 0;
    EXPECT_NE(std::string::npos, host->GetStoreFailures().find("was not taken: the point count is -4"));
    std::string report;
    ASSERT_TRUE(host->ApplyStoredPointSets(report)) << report;
    const std::string words = host->GetClosingWords();
    EXPECT_NE(std::string::npos,
              words.find("Nothing was transferred to \"s1.ply\". 2 stored points, the first named \"tip\", "
                         "were left out: their names are not the number of a landmark point of the atlas "
                         "(1 to 6)."))
        << words;
    EXPECT_NE(std::string::npos,
              words.find("Nothing was transferred to \"s2.ply\": the plug-in stored no points for it."))
        << words;
    EXPECT_EQ(std::string::npos, words.find("already held")) << words;
}
} // namespace
