// A patch paired in Edit > Correspondences and then read by Blend Meshes' pairing step and the atlas point
// computation. The scan is a real one (the bunny and its landmark file); its copy is the same surface with
// the same landmarks, only the copy's patch grid mirrored and turned, so a patch sample of the copy must
// lie where the atlas's sample of the same name lies. The user pairs the two in the dialog at the turn
// the preview in pane A shows lying like pane B, with the atlas in pane A and in pane B. Pairings an earlier
// dialog stored alike on both sides are read as it meant them, or named when nothing says which pane held
// which specimen.

#include "landmarks/FakeLandmarkPane.h"

#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/PairFilesWithAtlas.h"

#include "project/CMeshData.h"
#include "project/CMeshName.h"

#include "landmarks/CCorrespondenceDialogLogic.h"
#include "landmarks/OrientPatchGrid.h"
#include "landmarks/TurnPatchPairingRound.h"

#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <memory>

using CMeshBlend::CMeshData;
using CPatchPairing = COneWayCurveCorrespondence::CPatchPairing;

namespace
{

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";
const std::string kAtlas = "lapin_atlas_été.ply";
const std::string kCopy = "lapin_copie.ply";

// The bunny with its landmarks as stored, without its pairings or atlas link.
struct CScan
{
    CMesh mesh;
    CLandmarkData landmarks;
};

const CScan& Scan()
{
    static const CScan scan = []
    {
        CScan s;
        std::unique_ptr<CMeshBlend::CMeshName> file(CMeshBlend::CMeshName::Create(kScans, kAtlas));
        bool newer = false;
        EXPECT_TRUE(file->LoadMesh(s.mesh));
        EXPECT_TRUE(file->ReadLandmarks(s.landmarks, newer));
        s.landmarks.RemoveCorrespondencesFrom(0);
        s.landmarks.GetAtlasLink().Clear();
        return s;
    }();
    return scan;
}

class PatchTurnThroughDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(Scan().landmarks.GetNumberOfPatches(), 0);
        specimens = std::vector<CMeshData>(2);
        for (CMeshData& specimen : specimens)
        {
            specimen.GetMesh() = Scan().mesh;
            specimen.GetLandmarks().AssignFrom(Scan().landmarks);
        }
        atlas().SetModelName(kAtlas);
        copy().SetModelName(kCopy);
    }

    CLandmarkData& atlas() { return specimens[0].GetLandmarks(); }
    CLandmarkData& copy() { return specimens[1].GetLandmarks(); }

    // The copy's patch grid mirrored (flip) and then turned a quarter (turns) times.
    void TurnCopy(bool flip, int turns)
    {
        if (flip)
            copy().FlipPatch(kPatch);
        for (int t = 0; t < turns; ++t)
            copy().RotatePatch(kPatch, true);
    }

    // Pairs the patch in the dialog, inA's set in pane A: Flip and the spin set to what makes pane A's
    // grid lie like pane B's (the preview the user matches).
    void PairInDialog(CLandmarkData& inA, CLandmarkData& inB)
    {
        inA.SelectCorrespondence(inB.GetModelName());
        inB.SelectCorrespondence(inA.GetModelName());
        LandmarkTest::FakeLandmarkPane paneA, paneB;
        paneA.landmarks = &inA;
        paneB.landmarks = &inB;
        paneA.modelName = inA.GetModelName();
        paneB.modelName = inB.GetModelName();
        CCorrespondenceDialogLogic logic;
        logic.Attach(&paneA, &paneB);
        logic.Initialize();
        const CPatchPairing seen = Lining(inA, inB);
        const std::string row = "p" + std::to_string(kPatch + 1);
        logic.SelectRowA(RowOf(logic.GetListA(), row));
        logic.SelectRowB(RowOf(logic.GetListB(), row));
        logic.SetFlip(seen.flip);
        logic.SetRotation(seen.rotation);
        ASSERT_EQ(seen.rotation, paneA.rotation) << "the preview shows the turn that is paired";
        logic.Pair();
        ASSERT_EQ(1u, logic.GetPairList().rows.size());
    }

    // Blend Meshes' pairing step and the point computation; the patch rows of both specimens. False with
    // the messages when either refuses.
    bool Blend(std::vector<std::string>& messages)
    {
        const auto report = [&](const std::string& text) { messages.push_back(text); };
        if (!PairFilesWithAtlas(specimens, "blend", report))
            return false;
        sets = CLandmarkPointSets();
        return ComputeAtlasLandmarkPoints(specimens, sets, CProgressManager(), true, nullptr, nullptr, false,
                                          nullptr, false, report);
    }

    // The largest distance between a patch row of the atlas and the copy's row of the same name.
    float Distance()
    {
        const CSpecimenPoints& a = sets.PointSets[0];
        const CSpecimenPoints& b = sets.PointSets[1];
        EXPECT_EQ(a.Names, b.Names);
        EXPECT_GT(a.Points.GetCount(), 8);
        float worst = 0;
        for (int r = 0; r < a.Points.GetCount() && r < b.Points.GetCount(); ++r)
        {
            const auto& p = *a.Points.GetPoint(r);
            const auto& q = *b.Points.GetPoint(r);
            worst = std::max(worst, std::abs(p.x - q.x) + std::abs(p.y - q.y) + std::abs(p.z - q.z));
        }
        return worst;
    }

    // The orientation of from's patch grid that gives onto's.
    static CPatchPairing Lining(const CLandmarkData& from, const CLandmarkData& onto)
    {
        for (const bool flip : {false, true})
            for (int turns = 0; turns < 4; ++turns)
                if (OrientPatchGrid(from.GetPatch(kPatch).GetPointIndices(), flip, turns) ==
                    onto.GetPatch(kPatch).GetPointIndices())
                    return {kPatch, kPatch, flip, turns};
        ADD_FAILURE() << "no orientation lines the grids up";
        return {};
    }

    static int RowOf(const CCorrespondenceDialogLogic::CList& list, const std::string& text)
    {
        for (std::size_t i = 0; i < list.rows.size(); ++i)
            if (list.rows[i] == text)
                return static_cast<int>(i);
        ADD_FAILURE() << "no row " << text;
        return -1;
    }

    // The pairing as an earlier dialog stored it with inA in pane A: pane A's turn on both sides.
    void PairAsBefore(CLandmarkData& inA, CLandmarkData& inB)
    {
        const CPatchPairing seen = Lining(inA, inB);
        inA.SelectCorrespondence(inB.GetModelName());
        inB.SelectCorrespondence(inA.GetModelName());
        inA.GetActiveCorrespondence()->SetPatchPair(kPatch, kPatch, seen.flip, seen.rotation);
        inB.GetActiveCorrespondence()->SetPatchPair(kPatch, kPatch, seen.flip, seen.rotation);
    }

    static constexpr int kPatch = 0;
    // Far below the patch's size on the 0.15 units tall bunny.
    static constexpr float kTolerance = 1e-5f;
    std::vector<CMeshData> specimens;
    CLandmarkPointSets sets;
};

} // namespace

TEST_F(PatchTurnThroughDialogTest, APatchPairedAtAnyTurnBlendsOntoTheSamePointsWithTheAtlasInEitherPane)
{
    for (const bool flip : {false, true})
        for (int turns = 0; turns < 4; ++turns)
            for (const bool atlasInA : {true, false})
            {
                SCOPED_TRACE(std::string(flip ? "mirrored, " : "") + std::to_string(turns) +
                             " quarter turns, the atlas in pane " + (atlasInA ? "A" : "B"));
                SetUp();
                TurnCopy(flip, turns);
                if (atlasInA)
                    PairInDialog(atlas(), copy());
                else
                    PairInDialog(copy(), atlas());
                std::vector<std::string> messages;
                ASSERT_TRUE(Blend(messages)) << (messages.empty() ? "" : messages.front());
                EXPECT_LT(Distance(), kTolerance);
            }
}

TEST_F(PatchTurnThroughDialogTest,
       AnEarlierDialogsPairingIsReadByThePaneAutoApplyNamesOrRefusedNamingThePatch)
{
    for (const int turns : {1, 3})
        for (const bool atlasInA : {true, false})
        {
            SCOPED_TRACE(std::to_string(turns) + " quarter turns, the atlas in pane " +
                         (atlasInA ? "A" : "B"));
            // Auto Apply left pane A's set as pane B's atlas: that says which pane held which.
            SetUp();
            TurnCopy(false, turns);
            CLandmarkData& inA = atlasInA ? atlas() : copy();
            CLandmarkData& inB = atlasInA ? copy() : atlas();
            PairAsBefore(inA, inB);
            inB.GetAtlasLink().SetAtlas(inA, 1.0f);
            std::vector<std::string> messages;
            ASSERT_TRUE(Blend(messages)) << (messages.empty() ? "" : messages.front());
            EXPECT_LT(Distance(), kTolerance);

            // Nothing says it: refused, naming both specimens and the patch, rather than read 180 degrees
            // wrong.
            SetUp();
            TurnCopy(false, turns);
            PairAsBefore(atlasInA ? atlas() : copy(), atlasInA ? copy() : atlas());
            messages.clear();
            EXPECT_FALSE(Blend(messages));
            ASSERT_EQ(1u, messages.size());
            EXPECT_NE(std::string::npos, messages[0].find("\"" + kAtlas + "\" and \"" + kCopy + "\""))
                << messages[0];
            // The turn pane A showed, which both records hold.
            EXPECT_NE(std::string::npos,
                      messages[0].find("patch p1 of \"" + kAtlas + "\" with patch p1 of \"" + kCopy + "\" (" +
                                       std::to_string(atlasInA ? turns : 4 - turns) + " quarter turn"))
                << messages[0];
        }
    // Mirrored or half turned, the two records agree whoever held pane A: read as stored.
    for (const bool flip : {false, true})
    {
        SetUp();
        TurnCopy(flip, flip ? 1 : 2);
        PairAsBefore(copy(), atlas());
        std::vector<std::string> messages;
        ASSERT_TRUE(Blend(messages)) << (messages.empty() ? "" : messages.front());
        EXPECT_LT(Distance(), kTolerance);
    }
}

// Both files pair the single points; only one of them also pairs the patch (the copy's grid turned a
// quarter). The blend reads that pairing both ways, as it would read a whole record only one file holds,
// and lands on the rows and points of the blend in which both files pair the patch; the run says which
// file alone holds it.
TEST_F(PatchTurnThroughDialogTest, APatchPairingOnlyOneFileHoldsBlendsAsIfBothHeldItAndIsSaid)
{
    ASSERT_GT(Scan().landmarks.GetNumberOfSinglePoints(), 0);
    // The points paired in both files, and the patch (the atlas's record holds seen, the copy's it turned
    // round) in the atlas's file, the copy's, or both.
    const auto pair = [&](bool inAtlas, bool inCopy)
    {
        SetUp();
        TurnCopy(false, 1);
        const CPatchPairing seen = Lining(atlas(), copy());
        const CPatchPairing back = TurnPatchPairingRound(seen);
        for (const bool isAtlas : {true, false})
        {
            CLandmarkData& from = isAtlas ? atlas() : copy();
            from.SelectCorrespondence(isAtlas ? kCopy : kAtlas);
            COneWayCurveCorrespondence& c = *from.GetActiveCorrespondence();
            for (int i = 0; i < from.GetNumberOfSinglePoints(); ++i)
                c.SetSinglePointPair(i, i);
            const CPatchPairing& held = isAtlas ? seen : back;
            if (isAtlas ? inAtlas : inCopy)
                c.SetPatchPair(held.a, held.b, held.flip, held.rotation);
        }
    };
    pair(true, true);
    std::vector<std::string> messages;
    ASSERT_TRUE(Blend(messages)) << (messages.empty() ? "" : messages.front());
    ASSERT_TRUE(messages.empty()) << messages.front();
    const std::vector<std::string> bothHold = sets.PointSets[0].Names;
    ASSERT_GT(bothHold.size(), static_cast<std::size_t>(Scan().landmarks.GetNumberOfSinglePoints()));

    for (const bool atlasHolds : {true, false})
    {
        SCOPED_TRACE(atlasHolds ? "the atlas's file holds it" : "the copy's file holds it");
        pair(atlasHolds, !atlasHolds);
        messages.clear();
        ASSERT_TRUE(Blend(messages)) << (messages.empty() ? "" : messages.front());
        EXPECT_EQ(bothHold, sets.PointSets[0].Names);
        EXPECT_LT(Distance(), kTolerance);
        ASSERT_EQ(1u, messages.size());
        const std::string& words = messages.front();
        EXPECT_NE(std::string::npos,
                  words.find("Only the landmark file of \"" + (atlasHolds ? kAtlas : kCopy)))
            << words;
        EXPECT_NE(std::string::npos, words.find("patch p1 with patch p1")) << words;
    }
}
