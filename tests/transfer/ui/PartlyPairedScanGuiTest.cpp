// The shipped transfer plug-in on the real bunny scan: a target holding five landmarks of which only three
// are paired with the template. Each operation that places points on the target, clicked in Custom Plugins,
// ends in a box that says once what became of the two unpaired landmarks: named as taking no part, or,
// where the transferred points landed on them, paired with those points in place of copies; the project
// then holds exactly what the box says was written back.
#include "editor/ui/TransferProjectFixture.h"

#include "common/ChoosePluginAtlas.h"
#include "common/ModalDialogActor.h"
#include "common/PluginMenuEntry.h"
#include "common/WatchingReporter.h"
#include "platform/wx/WxPlatform.h"
#include "transfer/TransferTestBunny.h"
#include "transfer/TransferTestProject.h"

#include <tuple>

namespace
{
namespace fs = std::filesystem;
namespace Bunny = TransferTestBunny;

// The project "Bunny": "bunny.ply" with its landmarks as template and "tgta", the scan moved and (for the
// operations that need it) tessellated otherwise, with its own s1 to s3 paired with the template's, s4 where
// the template's s7 lies on it and s5 elsewhere, both unpaired.
class PartlyPairedScanGuiTest : public CTransferProjectFixture
{
protected:
    PartlyPairedScanGuiTest() : CTransferProjectFixture(TESSOREL_TRANSFER_PLUGIN) {}

    std::string ProjectTitle() const override { return "Bunny"; }

    void FillProject(CModelDatabase& database) override
    {
        const CMesh bunny = Bunny::Load();
        ASSERT_GT(bunny.GetVertexCount(), 0);
        std::vector<Toolbox::CPoint<float>> landmarks, own;
        for (const int v : Bunny::LandmarkVertices(bunny))
            landmarks.push_back(bunny.GetVertex(v));
        ASSERT_GE(landmarks.size(), 9u);
        for (const std::size_t k : {0u, 1u, 2u, 6u, 8u})
            own.push_back(Bunny::Move(landmarks[k]));
        CLandmarkData atlas = TransferTestProject::SinglePoints({"bunny.ply", CMesh(), landmarks});
        TransferTestProject::PairOneToOne(atlas, "tgta", 3);
        CLandmarkData target = TransferTestProject::SinglePoints({"tgta", CMesh(), own});
        TransferTestProject::PairOneToOne(target, "bunny.ply", 3);
        ASSERT_NE(0, TransferTestProject::AddModel(database, bunny, atlas));
        ASSERT_NE(0, TransferTestProject::AddModel(
                         database, Bunny::Moved(Retessellated() ? Bunny::Resplit(bunny) : bunny), target));
    }

    // The landmarks of "tgta" as the project file holds them.
    std::size_t StoredTargetLandmarks()
    {
        return static_cast<std::size_t>(StoredLandmarks("tgta").GetNumberOfSinglePoints());
    }

    // Whether the target is tessellated otherwise than the template.
    virtual bool Retessellated() const { return true; }
};

// The operation's menu entry, and whether the target is tessellated otherwise.
class PartlyPairedScanOperationGuiTest : public PartlyPairedScanGuiTest,
                                         public ::testing::WithParamInterface<std::tuple<const char*, bool>>
{
protected:
    bool Retessellated() const override { return std::get<1>(GetParam()); }
};

} // namespace

TEST_P(PartlyPairedScanOperationGuiTest, TheClosingBoxNamesTheUnpairedLandmarksAndWhatIsStored)
{
    SelectItems(*m_view, {"bunny.ply", "tgta"});
    CModalDialogActor confirm(ConfirmPluginDialog);
    wxMenuItem* entry = PluginMenuEntry::Find(*m_app, "", std::get<0>(GetParam()));
    ASSERT_NE(nullptr, entry);
    const std::size_t before = StoredTargetLandmarks();
    Platform::InstallWxPlatform();
    CWatchingReporter watching(*Platform::GetReporter());
    Platform::SetReporter(&watching);
    {
        std::string name = std::string("scan-unpaired-") + std::string(std::get<0>(GetParam())).substr(0, 12) +
                           (std::get<1>(GetParam()) ? "" : "-alike");
        CReturnPresser presser(
            watching, *m_app->GetMainFrame(),
            [&] { SaveScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()),
                             name + "-" + std::to_string(watching.texts.size())); },
            true);
        PluginMenuEntry::Click(*entry);
        PumpUiEvents([&] { return !m_view->IsBusy() && watching.texts.size() == watching.answers.size() &&
                                  !watching.texts.empty() && watching.texts.back().ends_with("operation."); },
                     300000);
    }
    Platform::SetReporter(&m_reporter);
    ASSERT_FALSE(watching.texts.empty());
    std::string boxes;
    for (const auto& text : watching.texts)
        boxes += text + "\n";
    EXPECT_TRUE(watching.texts.back().ends_with("Finished plugin operation.")) << boxes;
    const std::size_t after = StoredTargetLandmarks();
    const std::size_t written = boxes.find("Written back into the project:\r\n\"tgta\": ");
    if (after == before)
    {
        EXPECT_EQ(std::string::npos, written) << boxes;
        EXPECT_NE(std::string::npos,
                  boxes.find("\"tgta\": landmarks s4 and s5 took no part (not paired with the template: pair "
                             "them in Edit > Correspondences for the plug-in to receive them)"))
            << boxes;
    }
    else
    {
        // Each transferred point is told; s7 and s9 landed on the target's own s4 and s5, which are paired
        // with them in place of second copies, and so are not said to have taken no part.
        EXPECT_EQ(std::string::npos, boxes.find("took no part")) << boxes;
        EXPECT_NE(std::string::npos,
                  boxes.find(std::to_string(after - before) +
                             " landmark points added and 2 of its own unpaired landmarks paired with the "
                             "template's in place of new copies (s4 with the template's s7 and s5 with the "
                             "template's s9)."))
            << boxes;
        EXPECT_EQ(std::string::npos, boxes.find("the template's s7 was placed ")) << boxes;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, PartlyPairedScanOperationGuiTest,
                         ::testing::Values(
        std::make_tuple("Project Template to Target(type 3, landmark points and mesh)", true),
        std::make_tuple("TPS (type 3, landmark points and mesh)", true),
        std::make_tuple("Landmark Transfer (type 4, landmark primitive control points and mesh)", true),
        std::make_tuple("Landmark Transfer for bijective meshes(type 4, landmark primitive control points and mesh)",
                        false)));

// A second project opened while the transfer runs on the first: the points go into the first project's
// target, and the second project's target is untouched.
TEST_F(PartlyPairedScanGuiTest, ASecondProjectOpenedDuringTheRunKeepsItsOwnPoints)
{
    const std::string first = m_path;
    const std::string second = (m_folder / "other.tess").string();
    fs::copy_file(first, second);
    CRegistrationView* const firstView = m_view;
    SelectItems(*m_view, {"bunny.ply", "tgta"});
    CModalDialogActor confirm(ConfirmPluginDialog);
    wxMenuItem* entry = PluginMenuEntry::Find(
        *m_app, "", "Landmark Transfer (type 4, landmark primitive control points and mesh)");
    ASSERT_NE(nullptr, entry);
    CRegistrationView* secondView = nullptr;
    Platform::InstallWxPlatform();
    CWatchingReporter watching(*Platform::GetReporter());
    Platform::SetReporter(&watching);
    {
        CReturnPresser presser(watching, *m_app->GetMainFrame(), [] {}, true);
        PluginMenuEntry::Click(*entry);
        m_path = second;
        PumpUiEvents([&] { return firstView->IsBusy(); }, 20000);
        EXPECT_TRUE(firstView->IsBusy()) << "the second project opens while the transfer runs";
        secondView = Open();
        PumpUiEvents([&] { return !firstView->IsBusy() && !watching.texts.empty() &&
                                  watching.texts.size() == watching.answers.size() &&
                                  watching.texts.back().ends_with("operation."); },
                     300000);
    }
    Platform::SetReporter(&m_reporter);
    ASSERT_NE(nullptr, secondView);
    ASSERT_NE(firstView, secondView);
    std::string boxes;
    for (const auto& text : watching.texts)
        boxes += text + "\n";
    EXPECT_NE(std::string::npos, boxes.find("\"tgta\": 9 landmark points added and 2 of its own unpaired"))
        << boxes;
    m_view = firstView;
    EXPECT_EQ(14u, StoredTargetLandmarks()) << boxes;
    m_view = secondView;
    EXPECT_EQ(5u, StoredTargetLandmarks()) << boxes;
}

namespace
{

// The study's atlas bunny (single points, a curve, a patch and the flexible patch f1) and its decimated
// copy, imported as a user does, with the copy's own landmarks not paired with the atlas.
class DecimatedScanGuiTest : public CTransferProjectFixture
{
protected:
    DecimatedScanGuiTest() : CTransferProjectFixture(TESSOREL_TRANSFER_PLUGIN) {}

    std::string ProjectTitle() const override { return "Lapins"; }

    void FillProject(CModelDatabase& database) override
    {
        CImportQuestions questions;
        for (const std::string& file : {TESSOREL_TEST_DATA_DIR "/average-peg/" + Atlas(),
                                        TESSOREL_TEST_DATA_DIR "/average-decimated/" + Target()})
        {
            int id = 0;
            ASSERT_TRUE(database.ImportModelFile(file + ".ply", 0, questions, id));
            std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(id, &database));
            CLandmarkData data;
            bool newer = false;
            ASSERT_TRUE(item->ReadLandmarks(data, newer));
            TransferTestProject::ClearPairs(data);
            ASSERT_TRUE(item->WriteLandmarks(data));
        }
    }

    static std::string Atlas() { return "lapin_atlas_\xC3\xA9t\xC3\xA9"; }
    static std::string Target() { return "lapin_d\xC3\xA9\x63im\xC3\xA9"; }
};

} // namespace

// The landmark transfer clicked in Custom Plugins with the atlas chosen as template (the copy is not paired
// with it, so the dialog offers none of its own): the closing box says the template's flexible patch reached
// the target with the rest, and puts no place in doubt for the few template points over the copy's slivers.
TEST_F(DecimatedScanGuiTest, TheClosingBoxDoubtsNoPlaceAndTheFlexiblePatchArrives)
{
    SelectItems(*m_view, {Atlas(), Target()});
    CModalDialogActor confirm([](wxDialog& dialog) { ChoosePluginAtlas(dialog, Atlas()); });
    wxMenuItem* entry = PluginMenuEntry::Find(
        *m_app, "", "Landmark Transfer (type 4, landmark primitive control points and mesh)");
    ASSERT_NE(nullptr, entry);
    Platform::InstallWxPlatform();
    CWatchingReporter watching(*Platform::GetReporter());
    Platform::SetReporter(&watching);
    {
        CReturnPresser presser(
            watching, *m_app->GetMainFrame(),
            [&]
            {
                SaveScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()),
                           "decimated-transfer-" + std::to_string(watching.texts.size()));
            },
            true);
        PluginMenuEntry::Click(*entry);
        PumpUiEvents(
            [&]
            {
                return !m_view->IsBusy() && watching.texts.size() == watching.answers.size() &&
                       !watching.texts.empty() && watching.texts.back().ends_with("operation.");
            },
            300000);
    }
    Platform::SetReporter(&m_reporter);
    ASSERT_FALSE(watching.texts.empty());
    const std::string& box = watching.texts.back();
    EXPECT_TRUE(box.ends_with("Finished plugin operation.")) << box;
    EXPECT_EQ(std::string::npos, box.find("in doubt")) << box;
    EXPECT_NE(std::string::npos,
              box.find("landmark f1 took no part (the plug-in receives a target's flexible "
                       "patches neither"))
        << box;
    // The template's f1 joined the copy's own f1 as f2, paired with it.
    CLandmarkData stored = StoredLandmarks(Target());
    ASSERT_EQ(2, stored.GetNumberOfFlexiblePatches()) << box;
    stored.SelectCorrespondence(Atlas());
    int partner = -1;
    ASSERT_NE(nullptr, stored.GetActiveCorrespondence());
    EXPECT_TRUE(stored.GetActiveCorrespondence()->FindFlexiblePatchB(1, partner)) << box;
    EXPECT_EQ(0, partner);
}
