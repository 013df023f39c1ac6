// The write-back of a transfer-like plug-in on specimens that are not, or only partly, paired with the
// atlas: a refused set of any specimen fails the run before anything is written, a transferred landmark on
// one the specimen already holds unpaired is paired with it instead of copied, a pane kept over the
// write-back keeps the pairings it wrote, and every landmark the run did not use is named.
#include "PluginOperationFixture.h"

#include "landmarks/CarryNewPairs.h"
#include "landmarks/PairLandmarkSets.h"

namespace
{
// The write-back test plug-in's operations.
constexpr int kPlaceTemplate = 0;
constexpr int kNotANumberFirst = 2;
constexpr int kTakePaired = 3;

class PluginTransferWriteBackTest : public PluginOperationTest
{
protected:
    void Write(int id, const CLandmarkData& data)
    {
        std::unique_ptr<CMeshDatabase> item(CMeshDatabase::Create(id, &database));
        ASSERT_TRUE(item->WriteLandmarks(data));
    }

    // Drops the pairs of single points `singles` (0-based; empty: every pair) between the atlas and the
    // specimen, on both sides.
    void Unpair(int id, const std::vector<int>& singles = {})
    {
        CLandmarkData atlas = ReadLandmarks(ids[0]);
        CLandmarkData specimen = ReadLandmarks(id);
        auto drop = [&](CLandmarkData& data, const std::string& partner, bool atlasSide)
        {
            COneWayCurveCorrespondence* c = data.GetCorrespondence(data.FindCorrespondence(partner));
            ASSERT_NE(nullptr, c) << partner;
            for (int i = c->GetNumberOfSinglePointPairs() - 1; i >= 0; --i)
            {
                const int single = atlasSide ? c->GetSinglePointPair(i).a : c->GetSinglePointPair(i).b;
                if (singles.empty() || std::find(singles.begin(), singles.end(), single) != singles.end())
                    c->RemoveSinglePointPair(i);
            }
        };
        std::string name;
        ASSERT_TRUE(database.TryGetItemName(id, name));
        drop(atlas, name, true);
        drop(specimen, "atlas.ply", false);
        Write(ids[0], atlas);
        Write(id, specimen);
    }

    // Moves the point of the specimen's single point `single` by offset in y.
    void MoveSingle(int id, int single, float offset)
    {
        CLandmarkData data = ReadLandmarks(id);
        const int point = data.GetSinglePoint(single).GetPointIndex();
        CLandmarkPoint moved = data.GetPoint(point);
        moved.position.y += offset;
        data.SetPoint(point, moved, false);
        Write(id, data);
    }

    // The specimen's single points paired with the atlas as the export reads them, in the project file at
    // `from` (the open project when empty).
    int PairedSingles(int id, const std::string& from = {})
    {
        CModelDatabase reopened;
        std::string message;
        if (!from.empty())
        {
            EXPECT_TRUE(reopened.Open(from, CModelDatabase::kAccessRead, message)) << message;
        }
        CModelDatabase& project = from.empty() ? database : reopened;
        auto read = [&](int item)
        {
            std::unique_ptr<CMeshDatabase> back(CMeshDatabase::Create(item, &project));
            CLandmarkData data;
            bool newer = false;
            EXPECT_TRUE(back->ReadLandmarks(data, newer));
            return data;
        };
        CLandmarkData atlas = read(ids[0]);
        CLandmarkData specimen = read(id);
        std::string name;
        EXPECT_TRUE(project.TryGetItemName(id, name));
        atlas.SetModelName("atlas.ply");
        specimen.SetModelName(name);
        PairLandmarkSets(atlas, specimen, nullptr, nullptr);
        const COneWayCurveCorrespondence* c = specimen.GetActiveCorrespondence();
        return c != nullptr ? c->GetNumberOfSinglePointPairs() : 0;
    }

    // The words of a run's end, as its closing box shows them.
    std::string Box(CPluginOperationHelperV3& host, bool succeeded, const std::string& report)
    {
        return DescribePluginRunEnd(succeeded, false, host.DescribeOperation(), report,
                                    host.GetClosingWords(!succeeded));
    }
};
} // namespace

// Points that are not numbers stored into the first set handed over (the atlas's, whether or not it was
// selected) and good points into the others: the run fails before anything is written, and the box says
// why, naming the atlas's set.
TEST_F(PluginTransferWriteBackTest, ARefusedSetOfAnySpecimenTheAtlasIncludedFailsTheRunBeforeAnyWrite)
{
    CPluginLibrary& plugin = Load("WriteBackPlugin.so");
    for (const bool atlasSelected : {false, true})
    {
        SCOPED_TRACE(atlasSelected);
        const auto before = ProjectBytes();
        auto host =
            Host(plugin, kNotANumberFirst,
                 atlasSelected ? std::vector<int>{ids[0], ids[1], ids[2]} : std::vector<int>{ids[1], ids[2]});
        std::string report;
        EXPECT_FALSE(RunOn(*host, report));
        EXPECT_EQ(before, ProjectBytes()) << "s2 never moved by +2";
        EXPECT_TRUE(asked.empty());
        const std::string box = Box(*host, false, report);
        EXPECT_EQ(
            0u, box.find("Nothing was written back into \"s1.ply\" and \"s2.ply\": a part of the operation's "
                         "result was refused (below); their landmarks are as they were.\r\n\r\n"
                         "An error occurred during the plugin operation.\r\n\r\nThe point set for "
                         "\"atlas.ply\" from \"Not a number first, moved by 2 after\" of the plug-in "
                         "\"Write-back Test\" was not taken: point 1 (named \""))
            << box;
        EXPECT_NE(std::string::npos, box.find("has a coordinate that is not a finite number.")) << box;
        EXPECT_EQ(std::string::npos, box.find("Finished plugin operation.")) << box;
    }
}

// Every set the host does not keep is said, and fails the run; a sound set for the atlas is answered false
// without a word (the template is never written back).
TEST_F(PluginTransferWriteBackTest, EverySetNotKeptIsSaidExceptASoundOneForTheAtlas)
{
    CPluginOperationHelperV3 host;
    host.database = &database;
    host.itemIds = {ids[0], ids[1]};
    host.atlasId = ids[0];
    TessorelPlugin::LANDMARKPOINTS sound;
    sound.points.Resize(2);
    EXPECT_FALSE(host.StoreNamedPointSet(ids[0], &sound));
    EXPECT_EQ("", host.GetStoreFailures()) << "the atlas's sound set";
    const struct
    {
        int id;
        const TessorelPlugin::LANDMARKPOINTS* points;
        std::string said;
    } cases[] = {
        {ids[2], &sound,
         "\"item " + std::to_string(ids[2]) +
             "\" from the plug-in operation was not taken: the "
             "item is not one of the operation's items."},
        {ids[1], nullptr, "\"s1.ply\" from the plug-in operation was not taken: no points were given."},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(host.StoreNamedPointSet(c.id, c.points));
        EXPECT_NE(std::string::npos, host.GetStoreFailures().find("The point set for " + c.said))
            << host.GetStoreFailures();
    }
    EXPECT_TRUE(host.GetStoredPointSets().empty());
}

// s1 and s2 hold their six landmarks unpaired, s1's third 0.05 (about a third of an edge) from where the
// template's lands, the others exactly there: the run pairs them with the template's in place of copies,
// adds only s1's third, and says so once: a landmark paired in place is not named as taking no part. Run
// again, it adds nothing.
TEST_F(PluginTransferWriteBackTest, ATransferredLandmarkOnOneTheTargetHoldsUnpairedIsPairedNotCopied)
{
    Unpair(ids[1]);
    Unpair(ids[2]);
    MoveSingle(ids[1], 2, 0.05f);
    ASSERT_EQ(0, PairedSingles(ids[1]));
    CPluginLibrary& plugin = Load("WriteBackPlugin.so");
    auto host = Host(plugin, kPlaceTemplate, {ids[0], ids[1], ids[2]});
    std::string report;
    ASSERT_TRUE(RunOn(*host, report)) << report;
    const std::string box = Box(*host, true, report);
    EXPECT_NE(
        std::string::npos,
        box.find("Landmarks the plug-in did not receive:\r\n\"s1.ply\": landmark s3 took no part (not paired "
                 "with the template); the template's s3 was placed "))
        << box;
    EXPECT_EQ(std::string::npos, box.find("for the plug-in to receive it")) << "s3 is advised once: " << box;
    EXPECT_EQ(std::string::npos, box.find("\"s2.ply\": landmark")) << box;
    EXPECT_NE(
        std::string::npos,
        box.find("\"s1.ply\": 1 landmark point added and 5 of its own unpaired landmarks paired with the "
                 "template's in place of new copies (s1 with the template's s1, s2 with the template's s2, "
                 "s4 with the template's s4, s5 with the template's s5 and s6 with the template's s6)."))
        << box;
    EXPECT_NE(std::string::npos,
              box.find("\"s2.ply\": 6 of its own unpaired landmarks paired with the template's in place of "
                       "new copies (s1 with the template's s1, "))
        << box;
    EXPECT_NE(
        std::string::npos,
        box.find(" edge lengths from the target's own s3, which is not paired: if they mark one feature, "
                 "delete the transferred point (it is paired with the template's s3) and then pair s3 "
                 "with the template's s3 in Edit > Correspondences"))
        << box;
    EXPECT_EQ(std::string::npos, box.find("target's own s1,")) << "paired, so not named as a second copy";
    EXPECT_EQ(7, ReadLandmarks(ids[1]).GetNumberOfSinglePoints());
    EXPECT_EQ(6, PairedSingles(ids[1]));
    EXPECT_EQ(6, ReadLandmarks(ids[2]).GetNumberOfSinglePoints());
    EXPECT_EQ(6, PairedSingles(ids[2]));

    auto again = Host(plugin, kPlaceTemplate, {ids[0], ids[1]});
    ASSERT_TRUE(RunOn(*again, report)) << report;
    EXPECT_NE(std::string::npos, Box(*again, true, report)
                                     .find("Nothing was transferred to \"s1.ply\": it already held every "
                                           "transferred landmark point at its place."))
        << Box(*again, true, report);
    EXPECT_EQ(7, ReadLandmarks(ids[1]).GetNumberOfSinglePoints());
}

// The atlas, held in a pane, has a landmark moved while the run writes back onto s1: keeping the pane's
// landmarks keeps the pairings the run wrote on the atlas's side too, in the file and after reopening it.
TEST_F(PluginTransferWriteBackTest, APaneKeptOverTheWriteBackKeepsThePairingsTheRunWrote)
{
    Unpair(ids[1]);
    CMeshData pane;
    pane.SetStorage(CMeshDatabase::Create(ids[0], &database));
    bool newer = false;
    ASSERT_TRUE(pane.ReadLandmarks(newer));
    CLandmarkPoint moved = pane.GetLandmarks().GetPoint(0);
    moved.position.z += 0.01f;
    pane.GetLandmarks().SetPoint(0, moved, false);

    CPluginLibrary& plugin = Load("WriteBackPlugin.so");
    auto host = Host(plugin, kPlaceTemplate, {ids[0], ids[1]});
    std::string report;
    ASSERT_TRUE(RunOn(*host, report)) << report;
    ASSERT_EQ(6, PairedSingles(ids[1]));
    // The project view carries the pairings written into the pane before it settles with the project.
    const auto written = host->GetLandmarksWritten().find(ids[0]);
    ASSERT_NE(host->GetLandmarksWritten().end(), written) << "the atlas's pairing records were written";
    const CCarriedPairs carried =
        CarryNewPairs(pane.GetLandmarks(), written->second.before, written->second.after);
    EXPECT_EQ(std::vector<std::string>{"s1.ply"}, carried.carried);
    EXPECT_TRUE(carried.dropped.empty());
    CMeshData::Reload outcome = CMeshData::Reload::kUnchanged;
    ASSERT_TRUE(pane.ReloadLandmarks(newer, outcome));
    ASSERT_EQ(CMeshData::Reload::kConflict, outcome);
    ASSERT_TRUE(pane.WriteLandmarks()); // Yes: the pane's landmarks over the run's

    EXPECT_FLOAT_EQ(moved.position.z, ReadLandmarks(ids[0]).GetPoint(0).position.z) << "the pane's edit";
    EXPECT_EQ(6, PairedSingles(ids[1]));
    ProjectBytes(); // saved
    EXPECT_EQ(6, PairedSingles(ids[1], path)) << "after reopening";
}

// s1, unpaired, held in pane A with an edit while the run pairs its own landmarks in place: kept over the
// write-back, the pane keeps those pairings and the box names them, as it does without a pane; a pane that
// deleted a landmark keeps, and names, only the pairings of the landmarks it still holds.
TEST_F(PluginTransferWriteBackTest, APaneKeptOverTheWriteBackNamesThePairingsMadeInPlace)
{
    const struct
    {
        const char* name;
        bool deleteLast; // the pane deletes s1's sixth single point
        int paired;
        const char* said;
    } cases[] = {
        {"a point moved", false, 6,
         "6 of its own unpaired landmarks paired with the template's in place of new copies (s1 with the "
         "template's s1, s2 with the template's s2, s3 with the template's s3, s4 with the template's s4, s5 "
         "with the template's s5 and s6 with the template's s6)."},
        {"a landmark deleted", true, 5,
         "5 of its own unpaired landmarks paired with the template's in place of new copies (s1 with the "
         "template's s1, s2 with the template's s2, s3 with the template's s3, s4 with the template's s4 and "
         "s5 with the template's s5)."},
    };
    CPluginLibrary& plugin = Load("WriteBackPlugin.so");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Unpair(ids[1]);
        ASSERT_EQ(0, PairedSingles(ids[1]));
        CMeshData pane;
        pane.SetStorage(CMeshDatabase::Create(ids[1], &database));
        bool newer = false;
        ASSERT_TRUE(pane.ReadLandmarks(newer));
        CLandmarkData& held = pane.GetLandmarks();
        if (c.deleteLast)
            held.DeleteSinglePoint(5);
        else
        {
            CLandmarkPoint moved = held.GetPoint(0);
            moved.position.z += 0.001f;
            held.SetPoint(0, moved, false);
        }

        auto host = Host(plugin, kPlaceTemplate, {ids[0], ids[1]});
        std::string report;
        ASSERT_TRUE(RunOn(*host, report)) << report;
        // The project view: the run's pairings carried into the pane, then Yes keeps the pane's landmarks.
        const auto written = host->GetLandmarksWritten().find(ids[1]);
        ASSERT_NE(host->GetLandmarksWritten().end(), written);
        const bool joined = CarryNewPairs(held, written->second.before, written->second.after).AddedAny();
        EXPECT_TRUE(joined) << "the pairings made in place joined the pane";
        CMeshData::Reload outcome = CMeshData::Reload::kUnchanged;
        ASSERT_TRUE(pane.ReloadLandmarks(newer, outcome));
        ASSERT_EQ(CMeshData::Reload::kConflict, outcome);
        ASSERT_TRUE(pane.WriteLandmarks());
        host->NotePaneKept(ids[1], "A", held, joined);

        EXPECT_EQ(c.paired, PairedSingles(ids[1]));
        const std::string box = Box(*host, true, report);
        EXPECT_NE(std::string::npos,
                  box.find("\"s1.ply\": holds the landmarks of pane A (" +
                           std::to_string(held.GetNumberOfPoints()) +
                           " landmark points), kept at your answer, joined by the landmarks and pairings "
                           "written back (the pane's changes win where both changed a landmark), and " +
                           c.said))
            << box;
    }
}

// s1's landmarks unpaired, its s3 0.05 from where the template's lands and its s4 far from every landing:
// the note advises pairing s4 and, for s3, deleting the transferred copy and pairing. Where pane A, kept over
// the write-back, paired one of them with the template's while the run ran (both records, as the panes of
// the target and the atlas store them), the note says it was paired after the plug-in received the
// landmarks and no longer tells to pair it.
TEST_F(PluginTransferWriteBackTest, ALandmarkAKeptPanePairedDuringTheRunIsNotToldToBePaired)
{
    const struct
    {
        const char* name;
        int paired; // the single the pane pairs with the template's of the same number; -1: a point moved
        std::vector<std::string> said, notSaid;
    } cases[] = {
        {"nothing paired", -1,
         {"landmark s4 took no part (not paired with the template: pair it in Edit > Correspondences for the "
          "plug-in to receive it); landmark s3 took no part (not paired with the template); the template's "
          "s3 was placed ",
          " from the target's own s3, which is not paired: if they mark one feature, delete the transferred "
          "point (it is paired with the template's s3) and then pair s3 with the template's s3 in Edit > "
          "Correspondences."},
         {"after the plug-in received"}},
        {"s4 paired", 3,
         {"\"s1.ply\": landmark s4 took no part (paired with the template in pane A only after the plug-in "
          "received the landmarks: a new run would use it); landmark s3 took no part (not paired with the "
          "template); the template's s3 was placed "},
         {"pair it in Edit > Correspondences"}},
        {"s3 paired", 2,
         {"\"s1.ply\": landmark s4 took no part (not paired with the template: pair it in Edit > "
          "Correspondences for the plug-in to receive it); landmark s3 took no part (paired with the "
          "template in pane A only after the plug-in received the landmarks: a new run would use it); the "
          "template's s3 was placed ",
          " from the target's own s3, which pane A paired with the template after the plug-in received the "
          "landmarks: if they mark one feature, delete the transferred point."},
         {"then pair s3"}},
    };
    const CLandmarkData atlas = ReadLandmarks(ids[0]), target = ReadLandmarks(ids[1]);
    CPluginLibrary& plugin = Load("WriteBackPlugin.so");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Write(ids[0], atlas);
        Write(ids[1], target);
        Unpair(ids[1]);
        MoveSingle(ids[1], 2, 0.05f);
        MoveSingle(ids[1], 3, 2.0f);
        CMeshData pane;
        pane.SetStorage(CMeshDatabase::Create(ids[1], &database));
        bool newer = false;
        ASSERT_TRUE(pane.ReadLandmarks(newer));
        CLandmarkData& held = pane.GetLandmarks();
        if (c.paired >= 0)
        {
            held.SelectCorrespondence("atlas.ply");
            held.GetActiveCorrespondence()->SetSinglePointPair(c.paired, c.paired);
        }
        else
        {
            CLandmarkPoint moved = held.GetPoint(0);
            moved.position.z += 0.001f;
            held.SetPoint(0, moved, false);
        }

        auto host = Host(plugin, kPlaceTemplate, {ids[0], ids[1]});
        std::string report;
        ASSERT_TRUE(RunOn(*host, report)) << report;
        const auto written = host->GetLandmarksWritten().find(ids[1]);
        ASSERT_NE(host->GetLandmarksWritten().end(), written);
        const bool joined = CarryNewPairs(held, written->second.before, written->second.after).AddedAny();
        CMeshData::Reload outcome = CMeshData::Reload::kUnchanged;
        ASSERT_TRUE(pane.ReloadLandmarks(newer, outcome));
        ASSERT_EQ(CMeshData::Reload::kConflict, outcome);
        ASSERT_TRUE(pane.WriteLandmarks());
        if (c.paired >= 0)
        {
            // The atlas's pane keeps the same pairing over the run's pair of its landmark with the copy.
            CLandmarkData record = ReadLandmarks(ids[0]);
            COneWayCurveCorrespondence* pairs = record.GetCorrespondence(record.FindCorrespondence("s1.ply"));
            ASSERT_NE(nullptr, pairs);
            for (int i = pairs->GetNumberOfSinglePointPairs() - 1; i >= 0; --i)
                if (pairs->GetSinglePointPair(i).a == c.paired)
                    pairs->RemoveSinglePointPair(i);
            pairs->SetSinglePointPair(c.paired, c.paired);
            Write(ids[0], record);
        }
        host->NotePaneKept(ids[1], "A", held, joined);

        const std::string box = Box(*host, true, report);
        for (const std::string& text : c.said)
            EXPECT_NE(std::string::npos, box.find(text)) << text << "\n" << box;
        for (const std::string& text : c.notSaid)
            EXPECT_EQ(std::string::npos, box.find(text)) << text << "\n" << box;
    }
}

// Landmarks no run used are named: a curve only the target holds, a landmark paired in one target but not
// in the other when the plug-in receives only what every target has paired, and a transferred landmark
// that lands on a curve the target holds unpaired.
TEST_F(PluginTransferWriteBackTest, EveryLandmarkARunDidNotUseIsNamed)
{
    {
        CLandmarkData s1 = ReadLandmarks(ids[1]);
        s1.AddCurve(s1.GetSinglePoint(0).GetPointIndex(), s1.GetSinglePoint(5).GetPointIndex(),
                    s1.GetSinglePoint(1).GetPointIndex());
        Write(ids[1], s1);
    }
    Unpair(ids[2], {3});
    CPluginLibrary& plugin = Load("WriteBackPlugin.so");
    auto host = Host(plugin, kTakePaired, {ids[0], ids[1], ids[2]});
    std::string report;
    ASSERT_TRUE(RunOn(*host, report)) << report;
    const std::string box = Box(*host, true, report);
    EXPECT_NE(
        std::string::npos,
        box.find("Landmarks the plug-in did not receive:\r\n\"s1.ply\": landmark c1 took no part (not "
                 "paired with the template: pair it in Edit > Correspondences for the plug-in to receive "
                 "it); landmark s4 took no part (its partner in the template is not paired in \"s2.ply\", "
                 "and with several targets the plug-in receives only what every target has paired: pair "
                 "it in \"s2.ply\" too, or run without \"s2.ply\").\r\n\"s2.ply\": landmark s4 took no "
                 "part (not paired with the template: pair it in Edit > Correspondences for the plug-in "
                 "to receive it).\r\n\r\nFinished plugin operation."))
        << box;

    // s1 without its s3, whose place now lies 0.05 beside the middle of a curve of its own.
    {
        CLandmarkData s1 = ReadLandmarks(ids[1]);
        CLandmarkPoint middle = s1.GetPoint(s1.GetSinglePoint(2).GetPointIndex());
        middle.position.y += 0.05f;
        s1.DeleteSinglePoint(2);
        s1.AddCurve(s1.GetSinglePoint(0).GetPointIndex(), s1.FindOrAddPoint(middle, -1),
                    s1.GetSinglePoint(1).GetPointIndex());
        Write(ids[1], s1);
    }
    auto transfer = Host(plugin, kPlaceTemplate, {ids[0], ids[1]});
    ASSERT_TRUE(RunOn(*transfer, report)) << report;
    const std::string words = Box(*transfer, true, report);
    EXPECT_NE(std::string::npos, words.find("the template's s3 was placed ")) << words;
    EXPECT_NE(std::string::npos,
              words.find(" edge lengths from the target's own c2, which is not paired: if s3 "
                         "marks a point of c2, delete one of them."))
        << words;
}
