// A leaf's specimen deleted from the project after ComputeBlob, through Project > Delete: the question
// names the tree that uses it, the tree's computed shapes go (no old shape is played back), and the Model
// box names the model the project no longer holds, until a scan is imported under its name again. A scan
// imported over a leaf's model through File > Import: the question names the tree before the answer, and
// Yes drops its shapes.
#include "TreeProjectFixture.h"

#include "trees/EdgeBlobsComputed.h"

namespace
{

class TreeLeafDeletedGuiTest : public TreeFromNewProjectGuiTest
{
};

TEST_F(TreeLeafDeletedGuiTest, DeletingALeafsSpecimenDropsTheTreesShapesAndSaysSo)
{
    CRegistrationView* view = nullptr;
    int treeItem = 0;
    std::vector<int> leaves;
    CEvolutionaryTreeDialog* dialog = OpenWithTreeBlobs(view, treeItem, leaves);
    ASSERT_NE(nullptr, dialog);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, &database);

    // Project > Delete on "s2.ply", the model of the third leaf, answered Yes.
    Select(*view, "s2.ply");
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    ChooseFromMenu('P', TreeCommandRules::kDelete);
    PumpUiEvents([&] { return database.FindItem("s2.ply", 0, false) == 0; }, 5000);
    ASSERT_EQ(0, database.FindItem("s2.ply", 0, false)) << "the specimen was deleted";
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_FALSE(texts.empty());
    const std::string node = dialog->GetTreeWindow().GetTree().GetName(leaves[2]);
    EXPECT_NE(std::string::npos,
              texts.front().find("The tree \"Evolutionary Tree 1\" uses \"s2.ply\" for the node \"" + node +
                                 "\": once it is deleted, the tree's computed shapes are dropped"))
        << texts.front();

    // No edge keeps a shape made from the deleted scan.
    EXPECT_FALSE(HasEdgeBlobs(*storage, dialog->GetTreeWindow().GetTree()));
    for (const int leaf : leaves)
        EXPECT_FALSE(storage->HasBlob("From0To" + std::to_string(leaf) + ".blob")) << leaf;

    // The leaf chosen in the dialog: its Model box names the missing model.
    dialog->Raise();
    if (!dialog->IsModifyMode())
        Click(*dialog, CEvolutionaryTreeDialog::kModify);
    auto* model = dynamic_cast<wxComboBox*>(dialog->FindWindow(CEvolutionaryTreeDialog::kModel));
    ASSERT_NE(nullptr, model);
    dialog->GetTreeWindow().SetCurrentNode(leaves[2]);
    PumpUiEvents([&] { return model->GetValue() == "s2.ply (missing)"; }, 2000);
    EXPECT_EQ("s2.ply (missing)", model->GetValue().utf8_string());

    // Another leaf still shows its model as listed.
    dialog->GetTreeWindow().SetCurrentNode(leaves[1]);
    PumpUiEvents([&] { return model->GetValue() == "s1.ply"; }, 2000);
    EXPECT_EQ("s1.ply", model->GetValue().utf8_string());

    // A corrected scan imported under the name (the file's title names the model): the open dialog lists
    // it again and shows it as the leaf's model, with no other click.
    dialog->GetTreeWindow().SetCurrentNode(leaves[2]);
    PumpUiEvents([&] { return model->GetValue() == "s2.ply (missing)"; }, 2000);
    const std::string corrected = (m_folder / "s2.ply.ply").string();
    ASSERT_TRUE(WriteGridPly(corrected, 5, 4));
    EXPECT_EQ(0, ImportByMenu(*view, corrected));
    ASSERT_NE(0, database.FindItem("s2.ply", 0, false));
    PumpUiEvents([&] { return model->GetValue() == "s2.ply"; }, 5000);
    EXPECT_EQ("s2.ply", model->GetValue().utf8_string());
    EXPECT_NE(wxNOT_FOUND, model->FindString("s2.ply"));
}

TEST_F(TreeLeafDeletedGuiTest, TheQuestionToImportOverALeafsModelNamesTheTree)
{
    CRegistrationView* view = nullptr;
    int treeItem = 0;
    std::vector<int> leaves;
    CEvolutionaryTreeDialog* dialog = OpenWithTreeBlobs(view, treeItem, leaves);
    ASSERT_NE(nullptr, dialog);
    auto storage = CMeshBlend::CTreeInDatabase::Create(treeItem, Tree(*view).GetDatabase());

    const std::string scan = (m_folder / "s1.ply.ply").string();
    ASSERT_TRUE(WriteGridPly(scan, 5, 4));
    std::string asked;
    bool shapesWhenAsked = false;
    EXPECT_EQ(1, ImportByMenu(*view, scan,
                              [&](wxDialog& question)
                              {
                                  if (dynamic_cast<COverwriteDialog*>(&question) == nullptr)
                                      return;
                                  asked = question.FindWindow(1066)->GetLabel().utf8_string();
                                  shapesWhenAsked = HasEdgeBlobs(*storage, dialog->GetTreeWindow().GetTree());
                              }));
    const std::string node = dialog->GetTreeWindow().GetTree().GetName(leaves[1]);
    // The dialog wraps its lines where spaces were.
    std::replace(asked.begin(), asked.end(), '\n', ' ');
    EXPECT_NE(std::string::npos,
              asked.find("The tree \"Evolutionary Tree 1\" uses \"s1.ply\" for the node \"" + node +
                         "\": once it is overwritten, the tree's computed shapes are dropped"))
        << asked;
    EXPECT_TRUE(shapesWhenAsked) << "nothing is dropped before the answer";
    EXPECT_FALSE(HasEdgeBlobs(*storage, dialog->GetTreeWindow().GetTree()));
}

} // namespace
