// Tools > Blend Meshes with what the project exports: the moved scan mirrored (x to -x with its landmarks)
// was refused as a mirror image, reflected as the refusal advises and kept as "Model1" paired with the
// atlas; "Model1" is exported as a PLY file with its landmark file beside the atlas's files as shared. The
// command chosen from the menu bar with the keyboard, the folder typed, both meshes added at 50% and "Go!"
// pressed with real clicks: both files are written, the blended reflection encloses the bunny's volume,
// and the status line ends with the run's closing words.
#include "TreeProjectFixture.h"

#include "common/MeshVolume.h"
#include "common/MirrorScan.h"
#include "common/StoreSpecimen.h"
#include "project/CExportParameters.h"
#include "project/CMeshNameWeight.h"
#include "project/CarryPairingsToCopy.h"
#include "project/ReflectLandmarkData.h"
#include "project/RunExport.h"
#include "toolbox/CPlyFile.h"
#include "trees/ui/CBlendDialog.h"
#include "views/CommandIds.h"

namespace
{

const std::string kShared = TESSOREL_TEST_DATA_DIR "/average-peg/";
const std::string kAtlas = "lapin_atlas_été";
const std::string kMoved = "lapin_déplacé";

class BlendExportedReflectionGuiTest : public TreeFromNewProjectGuiTest
{
protected:
    void MakeProject() override
    {
        TreeFromNewProjectGuiTest::MakeProject();
        m_scans = (m_folder / "scans").string() + "/";
        const std::string mirrored = (m_folder / "mirrored").string() + "/";
        std::filesystem::create_directories(m_scans);
        std::filesystem::create_directories(mirrored);
        for (const std::string& file : {kAtlas + ".ply", kAtlas + ".ply.corr"})
            std::filesystem::copy_file(kShared + file, m_scans + file);
        CopyScanMirrored(kShared, kMoved + ".ply", mirrored);
        if (HasFatalFailure())
            return;
        ExportReflection(mirrored);
    }

    // The study project of the atlas and the mirrored scan; the scan reflected without relabelling, kept as
    // "Model1" paired as it is, and exported (mesh and landmark file) into m_scans.
    void ExportReflection(const std::string& mirrored)
    {
        const std::string path = (m_folder / "study.tess").string();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        CImportQuestions questions;
        int atlas = 0, scan = 0;
        ASSERT_TRUE(database.ImportModelFile(kShared + kAtlas + ".ply", 0, questions, atlas));
        ASSERT_TRUE(database.ImportModelFile(mirrored + kMoved + ".ply", 0, questions, scan));
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
            CMeshBlend::CMeshDatabase::Create(scan, &database));
        CMesh mesh;
        ASSERT_TRUE(storage->LoadMesh(mesh));
        MirrorMesh(mesh);
        CLandmarkData landmarks;
        landmarks.AssignFrom(ReadStoredLandmarks(database, scan));
        ASSERT_TRUE(ReflectSpecimenLandmarks(landmarks, ReflectMatchTolerance(landmarks), {}));
        const int copy = StoreSpecimen(database, "Model1", mesh, landmarks);
        std::vector<std::string> partners;
        ASSERT_TRUE(CarryPairingsToCopy(database, scan, copy, partners));
        ASSERT_EQ(std::vector<std::string>{kAtlas}, partners);
        CExportParameters parameters;
        parameters.database = &database;
        parameters.folder = m_scans;
        parameters.jobs = {
            {CExportParameters::kPly, copy},
            {CExportParameters::kCorrespondences, database.FindChildByExtension(copy, ".corr")}};
        ASSERT_TRUE(RunExport(parameters));
        ASSERT_TRUE(std::filesystem::exists(m_scans + "Model1.ply.corr"));
    }

    // A click on the first row of a list, as the user chooses it.
    static void ClickFirstRow(wxListBox& list)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(list.GetScreenRect().GetPosition() + wxPoint(list.GetSize().x / 2, 8));
        PumpUiEvents([] { return false; }, 50);
        mouse.MouseClick();
        PumpUiEvents([&] { return list.GetSelection() == 0; }, 1000);
    }

    std::string m_scans;
};

} // namespace

TEST_F(BlendExportedReflectionGuiTest, AnExportedReflectionPairedWithTheAtlasBlendsAsItAverages)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    std::string status;
    CModalDialogActor blend(
        [&](wxDialog& shown)
        {
            auto* dialog = dynamic_cast<CBlendDialog*>(&shown);
            ASSERT_NE(nullptr, dialog);
            auto* found = static_cast<wxListBox*>(dialog->FindWindow(CBlendDialog::kFoundId));
            auto* list = static_cast<wxListBox*>(dialog->FindWindow(CBlendDialog::kBlendListId));
            auto* weight = static_cast<wxTextCtrl*>(dialog->FindWindow(CBlendDialog::kWeightId));
            TypeIntoField(*static_cast<wxTextCtrl*>(dialog->FindWindow(CBlendDialog::kFolderId)), m_scans);
            PumpUiEvents([&] { return found->GetCount() == 2; }, 5000);
            ASSERT_EQ(2u, found->GetCount());
            for (int k = 0; k < 2; ++k)
            {
                ClickFirstRow(*found);
                ClickWindow(*dialog->FindWindow(CBlendDialog::kAddId));
                PumpUiEvents([&] { return list->GetCount() == static_cast<unsigned>(k + 1); }, 2000);
                TypeIntoField(*weight, "50");
                ClickWindow(*dialog->FindWindow(CBlendDialog::kUpdateId));
            }
            // The weight field says its unit.
            EXPECT_EQ("%", dialog->FindWindow(CBlendDialog::kWeightUnitId)->GetLabel().utf8_string());
            ASSERT_EQ(2u, list->GetCount());
            EXPECT_EQ("50.00% " + kAtlas + ".ply", list->GetString(0).utf8_string());
            EXPECT_EQ("50.00% Model1.ply", list->GetString(1).utf8_string());
            ClickWindow(*dialog->FindWindow(CBlendDialog::kGoId));
            wxWindow& strip = *dialog->FindWindow(CBlendDialog::kStatusId);
            PumpUiEvents(
                [&]
                {
                    return !dialog->IsBlending() && dialog->FindWindow(CBlendDialog::kGoId)->IsEnabled() &&
                           !m_reporter.Texts().empty() && !strip.GetLabel().StartsWith("Checking") &&
                           !strip.GetLabel().StartsWith("Saving");
                },
                120000);
            SaveScreenshot(dialog, "blend-dialog-exported-reflection");
            status = strip.GetLabel().utf8_string();
            ClickWindow(*dialog->FindWindow(wxID_OK));
        });
    ChooseFromMenu('O', CommandId::BlendMeshes);
    ASSERT_TRUE(blend.HasActed()) << "the blend dialog was shown";
    std::string words;
    for (const std::string& text : m_reporter.Texts())
        words += text + "\n";
    EXPECT_EQ(0u, status.find("Finished: 2 files were written to ")) << status << "\n" << words;
    EXPECT_EQ(std::string::npos, words.find("no correspondence")) << words;
    // The reflection is the moved bunny again: blended halfway with the atlas, it encloses its volume.
    for (const std::string& name : {std::string("Model1"), kAtlas})
    {
        CMesh written;
        std::string error;
        ASSERT_TRUE(CPlyFile().Load(m_scans + name + " 50.00.ply", written, CProgressManager(), error))
            << name << " " << error;
        EXPECT_NEAR(0.000755, SignedVolume(written), 0.00003) << name;
    }
}
