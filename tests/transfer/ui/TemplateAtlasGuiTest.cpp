// The template offered before a transfer, on a project paired the way a user pairs it: the atlas in pane
// A, each specimen in pane B, every primitive paired and Auto Apply pressed. With the atlas and one
// specimen selected, the shipped plug-in's dialog starts with the atlas, also after that specimen was once
// shown in pane A beside the atlas.
#include "editor/ui/ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "common/OctahedronLandmarks.h"
#include "landmarks/ui/CCorrespondenceDialog.h"
#include "project/ui/CExportDialog.h"

#include <wx/odcombo.h>
#include <wx/choice.h>

namespace
{
namespace fs = std::filesystem;

constexpr int kLandmarkTransfer = 20010; // the debug plug-in's operation 9

// The program with the transfer plug-in on the project of "atlas", "s1", "s2" and "s3", none paired yet.
class TemplateAtlasGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        fs::create_directories(m_folder / "transfer");
        SetEnvironment("TESSOREL_TRANSFER_DIR", (m_folder / "transfer").string());
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Study", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        for (const char* name : {"atlas", "s1", "s2", "s3"})
            ImportSpecimen(database, name, kOctahedron, OctahedronLandmarks());
        ASSERT_TRUE(database.UpdateFile());
    }

    std::vector<std::string> StartArguments() const override
    {
        return {"debugplugin", TESSOREL_TRANSFER_PLUGIN};
    }

    // Edit > Correspondences... on the panes: ">>" of the correspondence list, then Auto Apply.
    void PairAllAndAutoApply()
    {
        const auto find = []() -> wxWindow*
        {
            for (wxWindow* window : wxTopLevelWindows)
                if (dynamic_cast<CCorrespondenceDialog*>(window) != nullptr)
                    return window;
            return nullptr;
        };
        wxWindow* dialog = find();
        if (dialog == nullptr || !dialog->IsShown())
            SendCommand(CRegistrationView::kCorrespondences);
        dialog = find();
        ASSERT_TRUE(dialog != nullptr && dialog->IsShown());
        for (const int id : {CCorrespondenceDialog::kPairAll, CCorrespondenceDialog::kAutoApply})
        {
            wxWindow* button = dialog->FindWindow(id);
            ASSERT_TRUE(button != nullptr && button->IsEnabled()) << id;
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
        }
    }

    // The template the transfer's dialog starts with for the selected items (the dialog cancelled).
    std::string OfferedTemplate(CRegistrationView& view, const std::vector<std::string>& selected)
    {
        SelectItems(view, selected);
        std::string offered;
        CModalDialogActor look(
            [&](wxDialog& dialog)
            {
                if (auto* atlas = dynamic_cast<wxOwnerDrawnComboBox*>(dialog.FindWindow(CExportDialog::kAtlasId)))
                    offered = atlas->GetString(atlas->GetSelection()).utf8_string();
                Screenshot(dialog, "template-atlas-choice");
                dialog.EndModal(wxID_CANCEL);
            });
        SendCommand(kLandmarkTransfer);
        PumpUiEvents([&view] { return !view.IsBusy(); }, 10000);
        return offered;
    }
};

} // namespace

TEST_F(TemplateAtlasGuiTest, TheTemplateIsTheAtlasOfThePairedSelection)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "atlas", kLoadIntoA);
    for (const char* specimen : {"s1", "s2", "s3"})
    {
        LoadInto(*view, specimen, kLoadIntoB);
        PairAllAndAutoApply();
    }
    EXPECT_EQ("atlas", OfferedTemplate(*view, {"atlas", "s1"}));

    LoadInto(*view, "s1", kLoadIntoA);
    LoadInto(*view, "atlas", kLoadIntoB);
    EXPECT_EQ("atlas", OfferedTemplate(*view, {"atlas", "s1"}));
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}
