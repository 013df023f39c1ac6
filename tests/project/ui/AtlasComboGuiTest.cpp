// The atlas list of the Export and Species Average dialogs used from the keyboard, through the toolkit's own
// key path: Alt+Down opens it, Escape closes the list only (the dialog stays, the chosen atlas too), a second
// Escape cancels the dialog; a dialog ended while its list is open goes with nothing left behind. A wx
// assertion on the way fails the test (GuiTestMain).
#include "project/ui/CExportDialog.h"
#include "project/ui/CSpeciesAverageDialog.h"

#include "common/GuiTest.h"
#include "common/MakeStudyProject.h"
#include "common/ModalDialogActor.h"
#include "project/CModelDatabase.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/odcombo.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// What the user saw of one dialog: the list opened, the list closed by Escape with the dialog still up, the
// atlas shown before and after, and the dialog's answer.
struct CSeen
{
    bool opened = false;
    bool closedAlone = false;
    wxString before;
    wxString after;
    int answer = 0;
};

// The atlas list given the keyboard focus, opened with Alt+Down; true once it shows.
bool OpenWithKeys(wxOwnerDrawnComboBox& atlas)
{
    atlas.SetFocus();
    PumpUiEvents([&] { return atlas.HasFocus(); });
    wxUIActionSimulator().Char(WXK_DOWN, wxMOD_ALT);
    PumpUiEvents([&] { return atlas.IsPopupShown(); });
    return atlas.IsPopupShown();
}

// The dialog's atlas list, made usable: Export offers it once a format that needs an atlas is chosen
// (".dta" here). Null when the dialog has no such list.
wxOwnerDrawnComboBox* ReadyAtlasList(wxDialog& dialog, int atlasId)
{
    auto* atlas = dynamic_cast<wxOwnerDrawnComboBox*>(dialog.FindWindow(atlasId));
    auto* formats = dynamic_cast<wxListBox*>(dialog.FindWindow(CExportDialog::kFormatsId));
    if (atlas != nullptr && !atlas->IsEnabled() && formats != nullptr)
    {
        const int dta = formats->FindString("(*.dta)  NTsys landmark points");
        formats->SetSelection(dta);
        wxCommandEvent chosen(wxEVT_LISTBOX, CExportDialog::kFormatsId);
        chosen.SetEventObject(formats);
        chosen.SetInt(dta);
        formats->ProcessWindowEvent(chosen);
    }
    return atlas != nullptr && atlas->IsEnabled() ? atlas : nullptr;
}

// Shows dialog modally: opens its atlas list, presses Escape, and when the dialog is still up, Escape again.
CSeen EscapeTwice(wxDialog& dialog, int atlasId)
{
    CSeen seen;
    const CModalDialogActor actor(
        [&](wxDialog&)
        {
            auto* atlas = ReadyAtlasList(dialog, atlasId);
            if (atlas == nullptr)
                return dialog.EndModal(wxID_ABORT);
            seen.before = atlas->GetString(atlas->GetSelection());
            seen.opened = OpenWithKeys(*atlas);
            wxUIActionSimulator keys;
            keys.Char(WXK_ESCAPE);
            PumpUiEvents([&] { return !atlas->IsPopupShown() || !dialog.IsModal(); });
            if (!dialog.IsModal())
                return;
            seen.closedAlone = !atlas->IsPopupShown();
            seen.after = atlas->GetString(atlas->GetSelection());
            keys.Char(WXK_ESCAPE);
            PumpUiEvents([&] { return !dialog.IsModal(); });
            if (dialog.IsModal())
                dialog.EndModal(wxID_ABORT);
        });
    seen.answer = dialog.ShowModal();
    return seen;
}

// What became of an atlas list open when its dialog ended: whether it was open then, and whether its list
// window was destroyed, and hidden first, with the dialog.
struct CListAtTheEnd
{
    bool open = false;
    bool destroyed = false;
    bool shownWhenDestroyed = false;
};

// Shows dialog modally and ends it from the program while its atlas list is open, filling seen.
void EndWithTheListOpen(wxDialog& dialog, int atlasId, CListAtTheEnd& seen)
{
    const CModalDialogActor actor(
        [&](wxDialog&)
        {
            auto* atlas = ReadyAtlasList(dialog, atlasId);
            seen.open = atlas != nullptr && OpenWithKeys(*atlas);
            if (wxWindow* list = atlas != nullptr ? atlas->GetPopupWindow() : nullptr)
                list->Bind(wxEVT_DESTROY,
                           [&seen, list](wxWindowDestroyEvent& event)
                           {
                               if (event.GetEventObject() == list)
                               {
                                   seen.destroyed = true;
                                   seen.shownWhenDestroyed = list->IsShown();
                               }
                               event.Skip();
                           });
            dialog.EndModal(wxID_CANCEL);
        });
    dialog.ShowModal();
}

class AtlasComboGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("tessorel-atlas-combo-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const std::string path = (m_folder / "study.tess").string();
        MakeStudyProject(m_folder, path, 30, 5, true);
        ASSERT_TRUE(m_database.Open(path));
        for (const auto& item : m_database.GetItems())
            if (item && item->GetType() == CModelDatabase::kTypePoints)
                m_specimens.push_back(item->GetId());
        for (int i = 0; i < 30; ++i)
            m_names.push_back("specimen_" + std::to_string(i));
    }

    void TearDown() override
    {
        m_database.Close();
        std::filesystem::remove_all(m_folder);
    }

    // Each dialog with an atlas list, made afresh, with the id of its list.
    std::vector<std::pair<std::string, std::function<std::pair<std::unique_ptr<wxDialog>, int>()>>> Dialogs()
    {
        return {{"Export",
                 [this]
                 {
                     auto dialog = std::make_unique<CExportDialog>(nullptr);
                     dialog->database = &m_database;
                     dialog->selectedItems = m_specimens;
                     return std::make_pair(std::unique_ptr<wxDialog>(std::move(dialog)), CExportDialog::kAtlasId);
                 }},
                {"Species Average", [this]
                 {
                     return std::make_pair(std::unique_ptr<wxDialog>(new CSpeciesAverageDialog(nullptr, m_names, 7)),
                                           CSpeciesAverageDialog::kAtlasId);
                 }}};
    }

    std::filesystem::path m_folder;
    CModelDatabase m_database;
    std::vector<int> m_specimens;
    std::vector<std::string> m_names;
};

TEST_F(AtlasComboGuiTest, EscapeClosesTheOpenListThenTheDialog)
{
    for (const auto& [name, make] : Dialogs())
    {
        SCOPED_TRACE(name);
        auto [dialog, atlasId] = make();
        const CSeen seen = EscapeTwice(*dialog, atlasId);
        EXPECT_TRUE(seen.opened);
        EXPECT_TRUE(seen.closedAlone) << "the first Escape closed the dialog, not the list";
        EXPECT_FALSE(seen.before.empty());
        EXPECT_EQ(seen.before, seen.after);
        EXPECT_EQ(wxID_CANCEL, seen.answer);
    }
}

TEST_F(AtlasComboGuiTest, ADialogEndedWithItsListOpenLeavesNothingBehind)
{
    for (const auto& [name, make] : Dialogs())
    {
        SCOPED_TRACE(name);
        const std::size_t windowsBefore = wxTopLevelWindows.size();
        CListAtTheEnd seen;
        {
            auto [dialog, atlasId] = make();
            EndWithTheListOpen(*dialog, atlasId, seen);
        }
        PumpUiEvents([&] { return wxTopLevelWindows.size() == windowsBefore; });
        EXPECT_TRUE(seen.open);
        EXPECT_TRUE(seen.destroyed);
        EXPECT_FALSE(seen.shownWhenDestroyed);
        EXPECT_EQ(windowsBefore, wxTopLevelWindows.size());
    }
}

} // namespace
