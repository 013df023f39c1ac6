// The status strip's Cancel during an import, clicked as the user clicks it: a big mesh being read or
// stored is dropped within a second and the words say so; behind a question of the import it is disabled.
#include "ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "common/WriteGridPly.h"

#include "project/COverwriteSettings.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"

#include <wx/uiaction.h>

#include <chrono>
#include <fstream>
#include <iostream>

namespace
{
class ImportCancelGuiTest : public CProjectWindowFixture
{
protected:
    std::string ProjectBytes() const
    {
        std::ifstream stream(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }
    static wxButton* CancelButton(CRegistrationView& view)
    {
        return dynamic_cast<wxButton*>(view.GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId));
    }
};
} // namespace

// Cancel clicked while a mesh of four million triangles is stored (the bar moves on from the file's start
// once it is read): the note comes within about a second (the figure is printed) and says what the
// project holds: nothing of the file, or - when the click came after the file was written whole - all of it.
TEST_F(ImportCancelGuiTest, CancelDuringABigMeshImportIsAnsweredAtOnce)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    const std::string file = (m_folder / "big.ply").string();
    ASSERT_TRUE(WriteGridPly(file, 1415, 1415));
    const std::string before = ProjectBytes();
    const std::size_t items = tree.GetDatabase()->GetItems().size();
    wxButton* cancel = CancelButton(*view);
    ASSERT_NE(nullptr, cancel);
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator mouse;
    mouse.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
    PumpUiEvents([] { return false; }, 50);

    tree.ImportFiles({file});
    // One file: its share of the bar is the second half, which the store moves through once the read is done.
    PumpUiEvents(
        [&] { return !view->IsBusy() || (cancel->IsEnabled() && view->GetProgressDisplay().position > 500); },
        60000);
    ASSERT_TRUE(view->IsBusy()) << "the import ended before it could be cancelled";
    const auto clicked = std::chrono::steady_clock::now();
    mouse.MouseClick();
    PumpUiEvents([&] { return !m_reporter.Texts().empty(); }, 30000);
    const double answered = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
    PumpUiEvents([&] { return !tree.AreWorkersRunning() && !view->IsBusy(); }, 30000);
    const double rest = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
    std::cout << "[ figures  ] from Cancel during the store to the note: " << answered
              << " s, to a free window: " << rest << " s\n";

    ASSERT_EQ(1u, m_reporter.Texts().size());
    const std::string said = m_reporter.Texts().front();
    std::cout << "[ figures  ] said: " << said << "\n";
    EXPECT_FALSE(view->IsBusy());
    EXPECT_FALSE(cancel->IsEnabled());
    if (said == "Cancel came too late to stop the import: big.ply was stored whole.")
    {
        EXPECT_EQ(items + 2, tree.GetDatabase()->GetItems().size());
        EXPECT_NE(0, tree.GetDatabase()->FindItem("big", 0, false));
        return;
    }
    EXPECT_EQ("The import was stopped. Nothing of big.ply was stored. The project is as it was before the "
              "import.",
              said);
    EXPECT_EQ(items, tree.GetDatabase()->GetItems().size());
    EXPECT_TRUE(before == ProjectBytes()) << "the project file changed";
}

// While the import asks whether to overwrite a model, the strip's Cancel is disabled (the question's own
// Cancel stops the import); the answer Yes is carried out whole and Cancel is offered again afterwards.
TEST_F(ImportCancelGuiTest, StripCancelIsHeldBehindTheImportsQuestion)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    const std::string file = (m_folder / "skull.ply").string();
    ASSERT_TRUE(WriteGridPly(file, 300, 300));
    const int skull = tree.GetDatabase()->FindItem("skull", 0, false);
    ASSERT_NE(0, skull);
    wxButton* cancel = CancelButton(*view);
    ASSERT_NE(nullptr, cancel);
    bool enabledBehindQuestion = true;
    std::string question;
    CModalDialogActor answer(
        [&](wxDialog& dialog)
        {
            enabledBehindQuestion = cancel->IsEnabled();
            question = dialog.GetTitle().utf8_string();
            Screenshot("import-question-holds-cancel");
            dialog.EndModal(COverwriteSettings::kYes);
        });

    tree.ImportFiles({file});
    PumpUiEvents([&] { return answer.HasActed() && !tree.AreWorkersRunning() && !view->IsBusy(); }, 30000);
    ASSERT_TRUE(answer.HasActed()) << "no question was asked";
    EXPECT_FALSE(enabledBehindQuestion) << "Cancel was offered behind the question \"" << question << "\"";
    for (const std::string& text : m_reporter.Texts())
        EXPECT_EQ(std::string::npos, text.find("stop")) << text;
    EXPECT_EQ(skull, tree.GetDatabase()->FindItem("skull", 0, false));
    Toolbox::CMemoryFile stored;
    ASSERT_TRUE(tree.GetDatabase()->GetFileData(skull, stored));
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(CPlyFile::Read(stored, mesh, false, CProgressManager(), error)) << error;
    EXPECT_EQ(300 * 300, mesh.GetVertexCount()) << "the answer Yes was not carried out";
}
