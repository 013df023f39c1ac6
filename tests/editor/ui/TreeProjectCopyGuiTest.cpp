// A tree with computed shapes exported alone through Project > Export... as a project copy: the copy,
// opened again, holds the tree and the blob of every edge, and the closing words name the leaves'
// specimens the copy lacks, without which it cannot compute the shapes again.
#include "ExportDialogSteps.h"
#include "TreeProjectFixture.h"

#include "trees/EdgeBlobsComputed.h"
#include "trees/ReadStoredTree.h"

#include <wx/timer.h>

namespace
{

class TreeProjectCopyGuiTest : public TreeFromNewProjectGuiTest
{
};

// Answers the Export dialog once it is shown: the project copy row clicked, the folder and the copy's name
// filled in, OK clicked.
class CCopyIntoFolder : public wxTimer
{
public:
    explicit CCopyIntoFolder(std::string folder) : m_folder(std::move(folder)) { Start(50); }

    void Notify() override
    {
        CExportDialog* dialog = ModalExportDialog();
        if (dialog == nullptr || !dialog->IsShownOnScreen())
            return;
        Stop();
        auto* formats = static_cast<wxListBox*>(dialog->FindWindow(CExportDialog::kFormatsId));
        const int row = formats->FindString("(*.tess) Tessorel database");
        EXPECT_NE(wxNOT_FOUND, row);
        wxUIActionSimulator mouse;
        mouse.MouseMove(RowOnScreen(*formats, row));
        PumpUiEvents([] { return false; }, 50);
        mouse.MouseClick();
        PumpUiEvents([&] { return formats->IsSelected(row); }, 3000);
        chosen = formats->IsSelected(row);
        static_cast<wxTextCtrl*>(dialog->FindWindow(CExportDialog::kFolderId))
            ->SetValue(wxString::FromUTF8(m_folder));
        static_cast<wxTextCtrl*>(dialog->FindWindow(CExportDialog::kProjectCopyNameId))
            ->SetValue("copy.tess");
        ClickWindow(*dialog->FindWindow(wxID_OK));
        PumpUiEvents([&] { return !dialog->IsModal(); }, 5000);
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL); // a missed click fails below rather than hanging the test
    }

    bool chosen = false;

private:
    std::string m_folder;
};

} // namespace

TEST_F(TreeProjectCopyGuiTest, TheTreeExportedAloneKeepsItsShapesAndTheWordsNameTheSpecimensItLacks)
{
    CRegistrationView* view = nullptr;
    int treeItem = 0;
    std::vector<int> leaves;
    CEvolutionaryTreeDialog* dialog = OpenWithTreeBlobs(view, treeItem, leaves);
    ASSERT_NE(nullptr, dialog);

    const std::string out = (m_folder / "out").string();
    std::filesystem::create_directories(out);
    Select(*view, "Evolutionary Tree 1");
    {
        CCopyIntoFolder answer(out);
        ChooseFromMenu('P', kExport);
        PumpUiEvents([&] { return !view->IsBusy() && !m_reporter.Texts().empty(); }, 60000);
        EXPECT_TRUE(answer.chosen) << "the click chose no format";
    }
    ASSERT_EQ(1u, m_reporter.Texts().size()) << testing::PrintToString(m_reporter.Texts());
    const std::string words = m_reporter.Texts().front();
    EXPECT_NE(std::string::npos, words.find("1 file was written")) << words;
    EXPECT_NE(std::string::npos,
              words.find(
                  "The copy holds the tree \"Evolutionary Tree 1\" with its computed shapes but not the 3 "
                  "specimens its leaves take their shapes from: \"atlas.ply\", \"s1.ply\" and \"s2.ply\". It "
                  "plays those shapes back, but cannot compute them again (ComputeBlob)"))
        << words;

    // The copy opened again: the tree with the blob of each of its edges, each step a shape.
    CModelDatabase copy;
    ASSERT_TRUE(copy.Open(out + "/copy.tess"));
    const int copiedTree = copy.FindItem("Evolutionary Tree 1", 0, false);
    ASSERT_NE(0, copiedTree);
    EXPECT_EQ(CModelDatabase::kTypeTree, copy.GetItem(copiedTree).GetType());
    EXPECT_EQ(1u, copy.GetChildren(0).size()) << "only the tree at the top";
    auto storage = CMeshBlend::CTreeInDatabase::Create(copiedTree, &copy);
    CEvolutionaryTree tree;
    std::string error, note;
    ASSERT_TRUE(ReadStoredTree(*storage, tree, error, note)) << error;
    ASSERT_EQ(4, tree.GetNodeCount());
    EXPECT_TRUE(HasEdgeBlobs(*storage, tree));
    for (const int leaf : leaves)
    {
        SCOPED_TRACE(leaf);
        auto blob = storage->GetBlob("From0To" + std::to_string(leaf) + ".blob");
        ASSERT_TRUE(blob->Open());
        ASSERT_GE(blob->GetStepCount(), 2);
        CMesh mesh;
        float weight = 0;
        EXPECT_TRUE(blob->ReadMesh(blob->GetStepCount() - 1, 0, mesh, weight));
        EXPECT_GT(mesh.GetVertexCount(), 0);
    }
    copy.Close();
}
