// A mesh file imported over the model shown in pane B, through File > Import > Into project and the
// overwrite question answered Yes, as the user does it: pane B shows the new mesh at once, says why, and a
// Shift-click places its point on the new surface, where it is stored.
#include "ProjectWindowFixture.h"

#include "editor/DescribePaneAfterLoad.h"
#include "project/ui/COverwriteDialog.h"

#include <dlfcn.h>

namespace
{
constexpr int kImportIntoProject = 2099;

class PaneOverReplacedModelGuiTest : public CProjectWindowFixture
{
protected:
    // File > Import > Into project, chosen in the menu bar as a click chooses it (the toolkit's activate
    // signal), the file chooser answered with path and the overwrite question with Yes; then the wait for
    // the import and the loads it started. The overwrite questions asked.
    int ImportByMenu(CRegistrationView& view, const std::string& path)
    {
        int overwriteQuestions = 0;
        CAnswerModal answers(wxID_OK,
                             [&](wxDialog& dialog)
                             {
                                 ChooseInFileDialog(dialog, path);
                                 // OK stands for the question's Yes.
                                 if (dynamic_cast<COverwriteDialog*>(&dialog) != nullptr)
                                     ++overwriteQuestions;
                             });
        Tree(view).UnselectAll();
        // The menu bar the user sees: the project frame's own, else the main frame's.
        auto* frame = dynamic_cast<wxFrame*>(view.GetFrame());
        wxMenuBar& bar = frame != nullptr && frame->GetMenuBar() != nullptr ? *frame->GetMenuBar()
                                                                            : *m_app->GetMainFrame()->GetMenuBar();
        for (size_t i = 0; i < bar.GetMenuCount(); ++i)
            bar.GetMenu(i)->UpdateUI(m_app->GetMainFrame());
        wxMenuItem* entry = bar.FindItem(kImportIntoProject);
        EXPECT_NE(nullptr, entry);
        if (entry == nullptr)
            return 0;
        EXPECT_TRUE(entry->IsEnabled());
        auto activate = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_menu_item_activate"));
        EXPECT_NE(nullptr, activate);
        activate(entry->GetMenuItem());
        PumpUiEvents([&] { return !Tree(view).AreWorkersRunning() && !view.IsBusy(); }, 20000);
        WaitForLoads(view);
        PumpUiEvents([&] { return !view.GetPaneB()->IsSearchPending(); }, 10000);
        return overwriteQuestions;
    }
};
} // namespace

TEST_F(PaneOverReplacedModelGuiTest, APaneShowsTheMeshImportedOverItsModelBeforeAnyEditIsStored)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoB);
    CMeshBlend::CMeshData& specimen = view->GetRegistrationDocument()->GetMeshDataB();
    ASSERT_EQ(6, specimen.GetMesh().GetVertexCount()) << "the octahedron";
    // The new "skull.ply": the plate z = 0.3 - 0.05 (x^2 + y^2) on 21 x 21 vertices.
    const std::string file = (m_folder / "skull.ply").string();
    ASSERT_TRUE(WriteGridPly(file, 21, 21));

    m_reporter.Clear();
    EXPECT_EQ(1, ImportByMenu(*view, file));
    EXPECT_EQ(441, specimen.GetMesh().GetVertexCount()) << "pane B shows the plate";
    EXPECT_EQ("B - skull", view->GetButton(1)->GetLabel());
    EXPECT_EQ(DescribeReplacedMesh("B", "skull"), view->GetStatusText());
    EXPECT_EQ(1, specimen.GetLandmarks().GetNumberOfPoints()) << "the model keeps its landmarks";
    SendCommand(CRegistrationView::kViewB);
    PumpUiEvents([] { return false; }, 300);
    Screenshot("pane-b-after-import-over-its-model");

    // A Shift-click lands on the plate (not on where the octahedron was, z = 1 - |x| - |y|) and is stored.
    CMeshDataRegistrationWindow& pane = *view->GetPaneB();
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator input;
    const wxSize size = pane.GetClientSize();
    input.MouseMove(pane.ClientToScreen(wxPoint(size.x / 2 - size.x / 10, size.y / 2 + size.y / 12)));
    PumpUiEvents([] { return false; }, 100);
    input.KeyDown(WXK_SHIFT);
    input.MouseClick();
    input.KeyUp(WXK_SHIFT);
    PumpUiEvents([] { return false; }, 300);
    ASSERT_EQ(2, specimen.GetLandmarks().GetNumberOfPoints());
    const Toolbox::CPoint<float> placed = specimen.GetLandmarks().GetPoint(1).position;
    EXPECT_NEAR(0.3f - 0.05f * (placed.x * placed.x + placed.y * placed.y), placed.z, 2e-3f);
    SendCommand(CommandId::FileSave);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    std::unique_ptr<CMeshBlend::CMeshDatabase> item(
        CMeshBlend::CMeshDatabase::Create(database.FindItem("skull", 0, false), &database));
    CLandmarkData stored;
    bool newer = false;
    ASSERT_TRUE(item->ReadLandmarks(stored, newer));
    ASSERT_EQ(2, stored.GetNumberOfPoints());
    EXPECT_NEAR(placed.z, stored.GetPoint(1).position.z, 1e-6f);
}
