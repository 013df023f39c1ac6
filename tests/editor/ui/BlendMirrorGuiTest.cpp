// Tools > Blend Meshes with the shared atlas scan and a copy of the moved scan mirrored (x to -x, its
// corner order kept, its landmarks mirrored likewise), each at 50%: the command chosen from the menu bar
// with the keyboard, the folder typed, the meshes added and weighted and "Go!" pressed with real clicks.
// The run refuses the mirror image by name with the way to mirror it back, never calls it inside out, and
// writes no file.
#include "TreeProjectFixture.h"

#include "common/MirrorScan.h"
#include "common/TypeIntoField.h"
#include "project/CMeshNameWeight.h"
#include "trees/ui/CBlendDialog.h"
#include "views/CommandIds.h"

namespace
{

class BlendMirrorGuiTest : public TreeFromNewProjectGuiTest
{
protected:
    // Fills a folder of the test's own with both scans, so the shared data is only read. The flag
    // of the loop picks the scan and also decides on mirroring: the atlas is copied as it is, the
    // other scan changed between loading and saving.
    void MakeProject() override
    {
        TreeFromNewProjectGuiTest::MakeProject();
        const std::string scans = TESSOREL_TEST_DATA_DIR "/average-peg/";
        m_scans = (m_folder / "scans").string() + "/";
        std::filesystem::create_directories(m_scans);
        for (const bool mirrored : {false, true})
        {
            const std::string name = mirrored ? "lapin_déplacé.ply" : "lapin_atlas_été.ply";
            std::unique_ptr<CMeshBlend::CMeshNameWeight> source(
                CMeshBlend::CMeshNameWeight::Create(scans, name, 1));
            std::unique_ptr<CMeshBlend::CMeshNameWeight> copy(
                CMeshBlend::CMeshNameWeight::Create(m_scans, name, 1));
            CMesh mesh;
            ASSERT_TRUE(source->LoadMesh(mesh));
            CLandmarkData landmarks;
            bool newer = false;
            ASSERT_TRUE(source->ReadLandmarks(landmarks, newer));
            // Mesh and landmarks are mirrored together, so they still fit each other and the
            // mirroring is what the run has to object to.
            if (mirrored)
                MirrorScanX(mesh, landmarks);
            ASSERT_TRUE(copy->SaveMesh(mesh));
            ASSERT_TRUE(copy->WriteLandmarks(landmarks));
        }
    }

    // A click on the first row of a list, as the user chooses it.
    static void ClickFirstRow(wxListBox& list)
    {
        wxUIActionSimulator mouse;
        // Half the width across and 8 pixels below the top edge, which is meant to fall on the
        // first row however wide the list is.
        mouse.MouseMove(list.GetScreenRect().GetPosition() + wxPoint(list.GetSize().x / 2, 8));
        PumpUiEvents([] { return false; }, 50);
        mouse.MouseClick();
        PumpUiEvents([&] { return list.GetSelection() == 0; }, 1000);
    }

    std::string m_scans;
};

} // namespace

TEST_F(BlendMirrorGuiTest, AMirroredCopyIsRefusedByNameAndNothingIsWritten)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    // A fatal assertion inside the lambda leaves only the lambda. This flag, set after the run has
    // ended, lets the test body stop as well.
    bool ended = false;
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
            // Both turns click the first row, so the second scan is reached only if the first has
            // left the found list; the names checked after the loop would show it otherwise. The
            // wait for the new entry comes before the weight is typed, so that Update has an entry
            // to work on.
            for (int k = 0; k < 2; ++k)
            {
                ClickFirstRow(*found);
                ClickWindow(*dialog->FindWindow(CBlendDialog::kAddId));
                PumpUiEvents([&] { return list->GetCount() == static_cast<unsigned>(k + 1); }, 2000);
                TypeIntoField(*weight, "50");
                ClickWindow(*dialog->FindWindow(CBlendDialog::kUpdateId));
            }
            ASSERT_EQ(2u, list->GetCount());
            EXPECT_EQ("50.00% lapin_atlas_été.ply", list->GetString(0).utf8_string());
            EXPECT_EQ("50.00% lapin_déplacé.ply", list->GetString(1).utf8_string());
            ClickWindow(*dialog->FindWindow(CBlendDialog::kGoId));
            // Not blending and "Go!" enabled can both hold before the run has begun, so a reported
            // message and the closing status text are awaited too, for up to two minutes.
            PumpUiEvents(
                [&]
                {
                    return !dialog->IsBlending() && dialog->FindWindow(CBlendDialog::kGoId)->IsEnabled() &&
                           !m_reporter.Texts().empty() &&
                           dialog->FindWindow(CBlendDialog::kStatusId)->GetLabel().StartsWith("The meshes");
                },
                120000);
            SaveScreenshot(dialog, "blend-dialog-mirror-refused");
            ended = !dialog->IsBlending();
            EXPECT_EQ("The meshes could not be blended. No file was written.",
                      dialog->FindWindow(CBlendDialog::kStatusId)->GetLabel().utf8_string());
            // Closes the modal dialog, so that the menu command which opened it can finish.
            ClickWindow(*dialog->FindWindow(wxID_OK));
        });
    // The actor has to exist before this call, because the dialog it works on is modal and opens
    // during the command.
    ChooseFromMenu('O', CommandId::BlendMeshes);
    ASSERT_TRUE(blend.HasActed()) << "the blend dialog was shown";
    ASSERT_TRUE(ended);
    std::string words;
    for (const std::string& text : m_reporter.Texts())
        words += text + "\n";
    // Position 0 means that the refusal is the first thing reported, with no other message before
    // it.
    EXPECT_EQ(0u,
              words.find("\"lapin_déplacé.ply\" is a mirror image of the atlas \"lapin_atlas_été.ply\": "))
        << words;
    EXPECT_NE(std::string::npos, words.find("Project > Reflect > A")) << words;
    EXPECT_EQ(std::string::npos, words.find("inside out")) << words;
    EXPECT_EQ(std::string::npos, words.find("Finished")) << words;
    // Output names carry the weight with two decimals, so 50% of "lapin_déplacé.ply" would have
    // become "lapin_déplacé 50.00.ply".
    for (const char* written : {"lapin_atlas_été 50.00.ply", "lapin_déplacé 50.00.ply"})
        EXPECT_FALSE(std::filesystem::exists(m_scans + written)) << written;
}
