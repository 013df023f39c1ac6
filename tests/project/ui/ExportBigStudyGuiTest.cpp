// Project > Export... on a study of 2,000 specimens x 50 landmarks imported from one NTSys file, the
// project's root selected: the Export dialog opens with every specimen offered as the atlas (none is
// paired), and the window is not held for the search.
#include "editor/ui/ProjectWindowFixture.h"

#include "common/WriteStudyDta.h"

#include <wx/choice.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <iostream>

namespace
{
constexpr int kSpecimens = 2000;

// Acts on the Export dialog once it runs modally, from a timer.
class CExportDialogActor : public wxTimer
{
public:
    explicit CExportDialogActor(std::function<void(CExportDialog*)> act) : m_act(std::move(act)) { Start(30); }

    void Notify() override
    {
        // The dialog counts as modal while it fills itself, and its search's progress box lets this timer
        // run meanwhile (on a loaded machine): act only once the atlas list is filled, so that the modal
        // loop is running or about to run, never on a dialog that has not entered it.
        CExportDialog* dialog = ModalExportDialog();
        auto* atlas =
            dialog != nullptr ? static_cast<wxChoice*>(dialog->FindWindow(CExportDialog::kAtlasId)) : nullptr;
        if (atlas != nullptr && atlas->GetCount() > 0)
        {
            Stop();
            m_act(dialog);
        }
    }

private:
    std::function<void(CExportDialog*)> m_act;
};

class ExportBigStudyGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        const std::string dta = (m_folder / "study.dta").string();
        std::string error;
        ASSERT_TRUE(WriteStudyDta(dta, kSpecimens, 50, error)) << error;
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Study", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CImportQuestions questions;
        int group = 0;
        ASSERT_TRUE(database.ImportPoints(dta, 0, questions, group));
        ASSERT_TRUE(database.UpdateFile());
    }
};
} // namespace

TEST_F(ExportBigStudyGuiTest, TheDialogOpensForTwoThousandSpecimens)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    tree.UnselectAll();
    tree.SelectItem(tree.GetRootItem(), true);
    ASSERT_TRUE(IsMenuEnabled(kExport));
    bool shown = false;
    unsigned offered = 0;
    std::string preselected;
    std::chrono::steady_clock::time_point start;
    // Acts once the Export dialog's modal loop runs (a progress box may show before it).
    CExportDialogActor look(
        [&](CExportDialog* dialog)
        {
            shown = dialog->IsShown();
            std::cout << "[ figures  ] Export dialog shown after "
                      << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                      << " s\n";
            auto* atlas = static_cast<wxChoice*>(dialog->FindWindow(CExportDialog::kAtlasId));
            offered = atlas->GetCount();
            preselected = atlas->GetStringSelection().utf8_string();
            Screenshot(*dialog, "export-dialog-big-study");
            dialog->EndModal(wxID_CANCEL);
        });
    start = std::chrono::steady_clock::now();
    SendCommand(kExport);
    PumpUiEvents([] { return false; }, 100);
    EXPECT_TRUE(shown);
    EXPECT_EQ(static_cast<unsigned>(kSpecimens), offered);
    EXPECT_EQ("NHMUK_1000", preselected);
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}
