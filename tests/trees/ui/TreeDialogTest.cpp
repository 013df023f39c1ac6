// The evolutionary tree dialog under Xvfb on a real tree folder with a real ring mesh loader: modify mode
// widening the dialog, node fields shown without storing anything, edits stored and reread, a refused
// rename, a lone root opening modify mode and keeping its typed age, ages typed into the age field that
// would turn a branch around refused with words, and refusals of the comparison and the blob computation
// shown as messages.

#include "trees/TreeFolderFixture.h"

#include "trees/CMeshDoubler.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"

#include "ClickTreeNode.h"
#include "Screenshot.h"
#include "common/TypeIntoField.h"
#include "common/GuiTest.h"
#include "platform/Reporter.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/combobox.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

class TreeDialogTest : public TreeFolder::CTreeFolderTest
{
protected:
    void SetUp() override
    {
        CTreeFolderTest::SetUp();
        WriteAllBlobs(2);
        dialog = new CEvolutionaryTreeDialog(nullptr);
        dialog->StartLoading(nullptr, storage.get(), &doubler);
        dialog->Show();
        PumpUiEvents([] { return false; }, 30);
    }

    void TearDown() override
    {
        dialog->Destroy();
        PumpUiEvents([] { return false; }, 20);
    }

    std::string StoredText()
    {
        std::ifstream file(folder.File("tree.tree"), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    template <typename T> T* Control(int id) { return dynamic_cast<T*>(dialog->FindWindow(id)); }

    // Words under a field, wrapped to the panel: each line break stands for a space.
    static std::string Unwrapped(const wxStaticText& words)
    {
        std::string shown = words.GetLabel().utf8_string();
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        return shown;
    }

    // Types text into a field as the user does and ends the entry with key (Return or Tab).
    void Enter(int field, const std::string& text, int key = WXK_RETURN)
    {
        dialog->Raise();
        EnterIntoField(*Control<wxTextCtrl>(field), text, key);
    }
    void TypeAge(const char* text) { Enter(CEvolutionaryTreeDialog::kTime, text); }

    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->GetEventHandler()->ProcessEvent(event);
    }

    CMeshDoubler doubler;
    CEvolutionaryTreeDialog* dialog = nullptr;
};

} // namespace

TEST_F(TreeDialogTest, ModifyModeWidensTheDialogAndShowsNodesWithoutStoringThem)
{
    const int narrow = dialog->GetSize().GetWidth();
    Click(CEvolutionaryTreeDialog::kModify);
    EXPECT_TRUE(dialog->IsModifyMode());
    EXPECT_GT(dialog->GetSize().GetWidth(), narrow);
    EXPECT_EQ("&Navigate <<", Control<wxButton>(CEvolutionaryTreeDialog::kModify)->GetLabel());
    // Modify mode starts at the root, its fields ready to edit.
    EXPECT_EQ(0, dialog->GetTreeWindow().GetCurrentNode());
    EXPECT_TRUE(Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName)->IsEnabled());
    EXPECT_EQ("Root", Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName)->GetValue());
    EXPECT_EQ("10.00", Control<wxTextCtrl>(CEvolutionaryTreeDialog::kTime)->GetValue());

    const std::string before = StoredText();
    dialog->GetTreeWindow().SetCurrentNode(2);
    EXPECT_EQ("B", Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName)->GetValue());
    EXPECT_EQ("0.00", Control<wxTextCtrl>(CEvolutionaryTreeDialog::kTime)->GetValue());
    EXPECT_EQ("b.ply", Control<wxComboBox>(CEvolutionaryTreeDialog::kModel)->GetValue());
    EXPECT_EQ("none.ply", Control<wxComboBox>(CEvolutionaryTreeDialog::kCompare)->GetValue());
    EXPECT_FALSE(Control<wxButton>(CEvolutionaryTreeDialog::kMoveUp)->IsEnabled());
    EXPECT_TRUE(Control<wxButton>(CEvolutionaryTreeDialog::kMoveDown)->IsEnabled());
    EXPECT_EQ(before, StoredText());
    SaveScreenshot(dialog, "tree-dialog-modify.png");

    Click(CEvolutionaryTreeDialog::kModify);
    EXPECT_EQ(narrow, dialog->GetSize().GetWidth());
    EXPECT_EQ(-1, dialog->GetTreeWindow().GetCurrentNode());
}

TEST_F(TreeDialogTest, EditsAreStoredAndARefusedNameShowsTheStoredOne)
{
    Click(CEvolutionaryTreeDialog::kModify);
    dialog->GetTreeWindow().SetCurrentNode(1);
    TypeAge("7.5");
    Enter(CEvolutionaryTreeDialog::kName, "Ancestor");
    Click(CEvolutionaryTreeDialog::kAddChild);
    const int child = dialog->GetTreeWindow().GetCurrentNode();
    EXPECT_GT(child, 3);
    Click(CEvolutionaryTreeDialog::kMoveUp);

    Toolbox::CMemoryFile text;
    ASSERT_TRUE(storage->ReadStructure(text));
    text.Seek(0, Toolbox::CGenericFile::kSeekSet);
    CEvolutionaryTree stored;
    ASSERT_TRUE(stored.ReadFile(text));
    const int ancestor = stored.FindNodeByName("Ancestor");
    ASSERT_GE(ancestor, 0);
    EXPECT_FLOAT_EQ(2.5f, stored.GetBranchLength(0, 0));
    EXPECT_EQ(3, stored.GetChildCount(ancestor));
    EXPECT_EQ("Node " + std::to_string(child), stored.GetName(stored.GetChild(ancestor, 1)));

    Enter(CEvolutionaryTreeDialog::kName, "b");
    EXPECT_EQ("Node " + std::to_string(child),
              Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName)->GetValue());
    // A time that does not read as a number changes nothing.
    TypeAge("-");
    EXPECT_FLOAT_EQ(5.5f, dialog->GetTreeWindow().GetTree().GetTime(child));

    Click(CEvolutionaryTreeDialog::kDelete);
    EXPECT_EQ(-1, dialog->GetTreeWindow().GetCurrentNode());
    EXPECT_EQ(std::string::npos, StoredText().find("Node " + std::to_string(child)));
}

// Ages typed with the youngest leaf at 1 (an extinct taxon) come back as typed when the tree is opened
// again from its file in a new dialog.
TEST_F(TreeDialogTest, TypedAgesComeBackWhenTheTreeIsOpenedAgain)
{
    Click(CEvolutionaryTreeDialog::kModify);
    for (const auto& [node, age] : {std::pair{2, "1"}, std::pair{3, "2.5"}})
    {
        dialog->GetTreeWindow().SetCurrentNode(node);
        TypeAge(age);
    }
    dialog->Destroy();
    PumpUiEvents([] { return false; }, 20);

    const std::unique_ptr<CMeshBlend::CTreeOnDisk> reopened =
        CMeshBlend::CTreeOnDisk::Create(folder.File(""), "tree.tree");
    dialog = new CEvolutionaryTreeDialog(nullptr);
    dialog->StartLoading(nullptr, reopened.get(), &doubler);
    dialog->Show();
    PumpUiEvents([] { return false; }, 30);
    Click(CEvolutionaryTreeDialog::kModify);
    for (const auto& [node, shown] :
         {std::pair{0, "10.00"}, std::pair{1, "6.00"}, std::pair{2, "1.00"}, std::pair{3, "2.50"}})
    {
        dialog->GetTreeWindow().SetCurrentNode(node);
        EXPECT_EQ(shown, Control<wxTextCtrl>(CEvolutionaryTreeDialog::kTime)->GetValue()) << node;
    }
    SaveScreenshot(dialog, "tree-dialog-typed-ages.png");
}

// A lone root opens in modify mode with the root chosen; the age typed for it (the first thing a new tree
// needs) is there when the tree is opened again.
TEST_F(TreeDialogTest, ALoneRootOpensModifyModeWithTheRootChosenAndKeepsItsTypedAge)
{
    std::ofstream(folder.File("lone.tree"), std::ios::binary)
        << "Version 1\r\n\"Root\" \"none.ply\" 0\r\n\"end\"\r\n";
    auto lone = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "lone.tree");
    dialog->StartLoading(nullptr, lone.get(), &doubler);
    EXPECT_TRUE(dialog->IsModifyMode());
    EXPECT_EQ(0, dialog->GetTreeWindow().GetCurrentNode());
    EXPECT_EQ("Root", Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName)->GetValue());
    EXPECT_EQ("0.00", Control<wxTextCtrl>(CEvolutionaryTreeDialog::kTime)->GetValue());
    TypeAge("10");

    dialog->Destroy();
    PumpUiEvents([] { return false; }, 20);
    auto reopened = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "lone.tree");
    dialog = new CEvolutionaryTreeDialog(nullptr);
    dialog->StartLoading(nullptr, reopened.get(), &doubler);
    dialog->Show();
    PumpUiEvents([] { return false; }, 30);
    EXPECT_EQ(0, dialog->GetTreeWindow().GetCurrentNode());
    EXPECT_EQ("10.00", Control<wxTextCtrl>(CEvolutionaryTreeDialog::kTime)->GetValue());
}

// An age typed for a child that is older than its parent, or for a parent that is younger than its child,
// is refused with words under the age field and nothing is stored; an age that fits is taken and the words
// go.
TEST_F(TreeDialogTest, AnAgeThatWouldTurnABranchAroundIsRefusedWithWords)
{
    Click(CEvolutionaryTreeDialog::kModify);
    auto* words = Control<wxStaticText>(CEvolutionaryTreeDialog::kAgeRefusal);
    ASSERT_NE(nullptr, words);
    EXPECT_FALSE(words->IsShown());
    const std::string stored = StoredText();
    struct Case
    {
        int node;
        const char* typed;
        const char* refusal;
    };
    const Case cases[] = {
        {2, "7",
         "The age 7 was not taken: \"B\" would be older than its parent \"A\" (6 million years ago). "
         "Give it 6 or less, or make \"A\" older first."},
        {0, "5",
         "The age 5 was not taken: \"Root\" would be younger than its child \"A\" (6 million years ago). "
         "Give it 6 or more, or make \"A\" younger first."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        dialog->GetTreeWindow().SetCurrentNode(c.node);
        const float age = dialog->GetTreeWindow().GetTree().GetTime(c.node);
        TypeAge(c.typed);
        EXPECT_TRUE(words->IsShown());
        EXPECT_EQ(c.refusal, Unwrapped(*words));
        EXPECT_FLOAT_EQ(age, dialog->GetTreeWindow().GetTree().GetTime(c.node));
        EXPECT_EQ(stored, StoredText());
        EXPECT_LT(words->GetRect().GetBottom(), dialog->GetClientSize().GetHeight()) << "the words are seen";
    }
    SaveScreenshot(dialog, "tree-dialog-age-refused.png");

    TypeAge("8");
    EXPECT_FALSE(words->IsShown());
    EXPECT_FLOAT_EQ(8, dialog->GetTreeWindow().GetTree().GetTime(0));
    EXPECT_NE(stored, StoredText());
}

TEST_F(TreeDialogTest, RefusedComparisonsAndComputationsAreReported)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    auto* compare = Control<wxComboBox>(CEvolutionaryTreeDialog::kCompare);
    compare->SetSelection(compare->GetCount() - 1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, CEvolutionaryTreeDialog::kCompare);
    dialog->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_FALSE(dialog->ComputeBlobs());
    EXPECT_EQ((std::vector<std::string>{"Choose a file to compare",
                                        "The mesh \"c.ply\" of the leaf \"C\" is not stored. No blob was "
                                        "written; the tree's blobs were left as they were."}),
              reporter.Texts());
    // Nothing was deleted.
    EXPECT_TRUE(std::filesystem::exists(folder.File("tree.tree.blobs/From0To1.blob")));
}

TEST_F(TreeDialogTest, RateOfShapeChangeColoursTheEdges)
{
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const auto coloured = [&window]
    {
        const wxSize size = window.GetClientSize();
        wxBitmap bitmap(size);
        {
            wxMemoryDC dc(bitmap);
            window.DrawInto(dc, size, false, -1, 0);
        }
        const wxImage image = bitmap.ConvertToImage();
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n +=
                    image.GetRed(x, y) != image.GetGreen(x, y) || image.GetGreen(x, y) != image.GetBlue(x, y);
        return n;
    };
    const int before = coloured();
    Control<wxCheckBox>(CEvolutionaryTreeDialog::kRateOfChange)->SetValue(true);
    wxCommandEvent rate(wxEVT_CHECKBOX, CEvolutionaryTreeDialog::kRateOfChange);
    rate.SetInt(1);
    dialog->GetEventHandler()->ProcessEvent(rate);
    EXPECT_FALSE(window.GetComparison().empty());
    EXPECT_GT(coloured(), before + 20) << "the edges take the ramp's colours";
    window.Refresh();
    SaveScreenshot(dialog, "tree-dialog-comparison.png");
}

// An age is taken when the user leaves its field, never a keystroke at a time: a leaf at 6 under a root at
// 10 typed 11 stays at 6 on disk while the keys go in and after Return refuses it; the field shows 6 again
// with the words, which go when another node is chosen. Tab takes an age that fits; a click on another node
// leaves the field, refusing 12 with words that stay in view until the next choice.
TEST_F(TreeDialogTest, AnAgeIsTakenWholeWhenTheFieldIsLeftAndARefusalChangesNothing)
{
    std::ofstream(folder.File("ten.tree"), std::ios::binary)
        << "Version 1\r\n\"Root\" \"none.ply\" 1\r\n4.000000 \"Leaf\"\r\n\"Leaf\" \"none.ply\" 0\r\n"
           "\"end\"\r\nYoungest age 6.000000\r\n";
    auto ten = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "ten.tree");
    dialog->StartLoading(nullptr, ten.get(), &doubler);
    Click(CEvolutionaryTreeDialog::kModify);
    const auto stored = [this]
    {
        std::ifstream file(folder.File("ten.tree"), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const std::string before = stored();
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    dialog->Raise();
    PumpUiEvents([this] { return dialog->IsShownOnScreen(); }, 2000);
    ClickNode(window, 1);
    auto* age = Control<wxTextCtrl>(CEvolutionaryTreeDialog::kTime);
    auto* words = Control<wxStaticText>(CEvolutionaryTreeDialog::kAgeRefusal);

    TypeIntoField(*age, "11");
    EXPECT_FLOAT_EQ(6, window.GetTree().GetTime(1)) << "no keystroke is taken on its own";
    EXPECT_EQ(before, stored());
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    PumpUiEvents([&] { return words->IsShown(); }, 2000);
    EXPECT_EQ("The age 11 was not taken: \"Leaf\" would be older than its parent \"Root\" (10 million years "
              "ago). Give it 10 or less, or make \"Root\" older first.",
              Unwrapped(*words));
    EXPECT_EQ("6.00", age->GetValue());
    EXPECT_FLOAT_EQ(6, window.GetTree().GetTime(1));
    EXPECT_EQ(before, stored());
    SaveScreenshot(dialog, "tree-dialog-age-refused-on-return.png");
    // Words about the leaf go when another node is chosen.
    ClickNode(window, 0);
    EXPECT_FALSE(words->IsShown());
    ClickNode(window, 1);
    EXPECT_FALSE(words->IsShown());

    Enter(CEvolutionaryTreeDialog::kTime, "7", WXK_TAB);
    EXPECT_EQ("7.00", age->GetValue());
    EXPECT_FALSE(words->IsShown());
    EXPECT_NE(std::string::npos, stored().find("3.000000 \"Leaf\"\r\n\"Leaf\" \"none.ply\" 0\r\n\"end\"\r\n"
                                               "Youngest age 7.000000"));

    const std::string seven = stored();
    TypeIntoField(*age, "12");
    ClickNode(window, 0);
    EXPECT_TRUE(words->IsShown()) << "the words of the refusal the click made stay";
    EXPECT_EQ(0u, Unwrapped(*words).find("The age 12 was not taken"));
    EXPECT_EQ("Root", Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName)->GetValue());
    EXPECT_FLOAT_EQ(7, window.GetTree().GetTime(1));
    EXPECT_EQ(seven, stored());
    // They go with the next choice.
    ClickNode(window, 1);
    EXPECT_FALSE(words->IsShown());
}

// A real click on the words of a node's label chooses the node, as one on its square does: leaves (their
// names) and inner nodes (their ages), a child added while the branches follow the shape change, and a new
// tree's root and its first child at one age.
TEST_F(TreeDialogTest, AClickOnTheWordsOfANodesLabelChoosesTheNode)
{
    Click(CEvolutionaryTreeDialog::kModify);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    dialog->Raise();
    PumpUiEvents([this] { return dialog->IsShownOnScreen(); }, 2000);
    for (const int id : {3, 1, 2, 0})
        ClickLabel(window, id);
    // With the branches drawn by shape change, a child added is drawn and chosen too.
    Control<wxCheckBox>(CEvolutionaryTreeDialog::kProcrustes)->SetValue(true);
    wxCommandEvent procrustes(wxEVT_CHECKBOX, CEvolutionaryTreeDialog::kProcrustes);
    procrustes.SetInt(1);
    dialog->GetEventHandler()->ProcessEvent(procrustes);
    ClickLabel(window, 1);
    Click(CEvolutionaryTreeDialog::kAddChild);
    const int added = window.GetCurrentNode();
    ClickLabel(window, 0);
    ClickLabel(window, added);
    EXPECT_EQ("Node " + std::to_string(added),
              Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName)->GetValue());

    std::ofstream(folder.File("lone.tree"), std::ios::binary)
        << "Version 1\r\n\"Root\" \"none.ply\" 0\r\n\"end\"\r\n";
    auto lone = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "lone.tree");
    dialog->StartLoading(nullptr, lone.get(), &doubler);
    Click(CEvolutionaryTreeDialog::kAddChild);
    const int child = window.GetCurrentNode();
    ASSERT_GT(child, 0);
    ClickLabel(window, 0);
    ClickLabel(window, child);
    SaveScreenshot(dialog, "tree-dialog-label-chosen.png");
}

// A name the tree file cannot hold is never taken, changed or cut short: every character typed stays where
// it was typed, the words say at once that the name cannot be taken, and leaving the field refuses it whole
// (the field shows the node's name again and nothing is stored) with words that name what was typed. The
// name mended is taken and the words go.
TEST_F(TreeDialogTest, ANameWithAQuoteIsRefusedWholeWithWordsUntilMended)
{
    Click(CEvolutionaryTreeDialog::kModify);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    dialog->Raise();
    PumpUiEvents([this] { return dialog->IsShownOnScreen(); }, 2000);
    ClickNode(window, 2);
    auto* name = Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName);
    auto* words = Control<wxStaticText>(CEvolutionaryTreeDialog::kNameRefusal);
    const std::string stored = StoredText();
    TypeIntoField(*name, "Homo \"sp. A\"");
    EXPECT_EQ("B", window.GetTree().GetName(2)) << "nothing is taken before the field is left";
    EXPECT_TRUE(words->IsShown());
    EXPECT_EQ(
        "This name cannot be taken: it holds a double quote (\"), which the tree file puts around names "
        "and cannot store inside one.",
        Unwrapped(*words));
    SaveScreenshot(dialog, "tree-dialog-quote-typed.png");

    wxUIActionSimulator keys;
    keys.Char(WXK_TAB);
    PumpUiEvents([name] { return !name->HasFocus(); }, 2000);
    EXPECT_EQ("B", name->GetValue()) << "the field shows the name the node keeps";
    EXPECT_EQ("B", window.GetTree().GetName(2));
    EXPECT_EQ(stored, StoredText());
    EXPECT_TRUE(words->IsShown());
    EXPECT_EQ("The name Homo \"sp. A\" was not taken: it holds a double quote (\"), which the tree file puts "
              "around names and cannot store inside one.",
              Unwrapped(*words));
    SaveScreenshot(dialog, "tree-dialog-quote-refused.png");

    Enter(CEvolutionaryTreeDialog::kName, "Homo sp. A", WXK_TAB);
    EXPECT_EQ("Homo sp. A", window.GetTree().GetName(2));
    EXPECT_NE(std::string::npos, StoredText().find("\"Homo sp. A\" \"b.ply\" 0\r\n"));
    EXPECT_FALSE(words->IsShown());
}

namespace
{

// The dialog on a tree of three named siblings with models under the root, in modify mode, reached by a
// real click on Modify >>.
class TreeSiblingsDialogTest : public TreeDialogTest
{
protected:
    void SetUp() override
    {
        TreeDialogTest::SetUp();
        std::ofstream(folder.File("three.tree"), std::ios::binary)
            << "Version 1\r\n\"Root\" \"none.ply\" 3\r\n4.000000 \"Lep2\"\r\n4.000000 \"Wyn\"\r\n"
               "4.000000 \"Vee\"\r\n\"Lep2\" \"l.ply\" 0\r\n\"Wyn\" \"w.ply\" 0\r\n\"Vee\" \"v.ply\" 0\r\n"
               "\"end\"\r\n";
        three = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "three.tree");
        dialog->StartLoading(nullptr, three.get(), &doubler);
        dialog->Raise();
        PumpUiEvents([this] { return dialog->IsShownOnScreen(); }, 2000);
        ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kModify));
        PumpUiEvents([this] { return dialog->IsModifyMode(); }, 2000);
        ASSERT_TRUE(dialog->IsModifyMode());
    }

    // Each stored node as "name model age".
    std::vector<std::string> StoredNodes()
    {
        Toolbox::CMemoryFile text;
        EXPECT_TRUE(three->ReadStructure(text));
        text.Seek(0, Toolbox::CGenericFile::kSeekSet);
        CEvolutionaryTree stored;
        EXPECT_TRUE(stored.ReadFile(text));
        std::vector<std::string> nodes;
        for (const auto& node : stored.GetNodes())
            nodes.push_back(node.name + " " + node.model + " " + std::to_string(int(node.time)));
        return nodes;
    }

    std::unique_ptr<CMeshBlend::CTreeOnDisk> three;
};

} // namespace

// Delete on the middle of three named siblings, with the name field last holding the focus: the others
// keep their names and models in the dialog and in the stored tree, also once the tree is opened again.
// (The name field, still showing the deleted node, was taken for the node that got its id.)
TEST_F(TreeSiblingsDialogTest, DeletingTheMiddleSiblingKeepsTheOthersWhole)
{
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const CEvolutionaryTree& tree = window.GetTree();
    auto* name = Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName);
    ClickNode(window, tree.FindNodeByName("Wyn"));
    ClickWindow(*name);
    PumpUiEvents([&] { return name->HasFocus(); }, 1000);
    ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kDelete));
    PumpUiEvents([&] { return tree.GetNodeCount() == 3; }, 5000);
    PumpUiEvents([] { return false; }, 100);
    const std::vector<std::string> kept = {"Root none.ply 4", "Lep2 l.ply 0", "Vee v.ply 0"};
    EXPECT_EQ(kept, StoredNodes());
    EXPECT_EQ("", name->GetValue()) << "no node is chosen after a delete";
    ClickNode(window, tree.FindNodeByName("Vee"));
    EXPECT_EQ("Vee", name->GetValue());
    ClickNode(window, 0);
    EXPECT_EQ(kept, StoredNodes());

    // Opened again, the tree shows the same nodes.
    dialog->StartLoading(nullptr, three.get(), &doubler);
    PumpUiEvents([] { return false; }, 50);
    std::vector<std::string> shown;
    for (const auto& node : dialog->GetTreeWindow().GetTree().GetNodes())
        shown.push_back(node.name + " " + node.model + " " + std::to_string(int(node.time)));
    EXPECT_EQ(kept, shown);
}

// Move Up by a real click keeps every node whole and the moved node chosen, with its own fields.
TEST_F(TreeSiblingsDialogTest, MoveUpKeepsEveryNodeAndTheMovedNodeChosen)
{
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const CEvolutionaryTree& tree = window.GetTree();
    const int vee = tree.FindNodeByName("Vee");
    ClickNode(window, vee);
    ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kMoveUp));
    PumpUiEvents([&] { return tree.GetChild(0, 1) == vee; }, 5000);
    EXPECT_EQ((std::vector<std::string>{"Lep2", "Vee", "Wyn"}), tree.GetNode(0).childNames);
    EXPECT_EQ(vee, window.GetCurrentNode());
    EXPECT_EQ("Vee", Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName)->GetValue());
    EXPECT_EQ((std::vector<std::string>{"Root none.ply 4", "Lep2 l.ply 0", "Wyn w.ply 0", "Vee v.ply 0"}),
              StoredNodes());
}

// Escape with a typed name undoes the field, visibly, and stores nothing; Escape again closes. Closing by
// the window's close box takes a typed name, and says in a box why a typed age was refused.
TEST_F(TreeSiblingsDialogTest, EveryWayOutTreatsTypedTextAlike)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const int wyn = window.GetTree().FindNodeByName("Wyn");
    ClickNode(window, wyn);
    auto* name = Control<wxTextCtrl>(CEvolutionaryTreeDialog::kName);
    TypeIntoField(*name, "Wynn");
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    PumpUiEvents([&] { return name->GetValue() == "Wyn"; }, 2000);
    EXPECT_EQ("Wyn", name->GetValue()) << "Escape undoes the field";
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ("Wyn", window.GetTree().GetName(wyn));
    keys.Char(WXK_ESCAPE);
    PumpUiEvents([&] { return !dialog->IsShown(); }, 2000);
    EXPECT_FALSE(dialog->IsShown()) << "Escape with nothing typed closes";

    // The close box: the window manager's close event, with the typed text still in its field.
    const auto closeWhileTyped = [&](int field, const char* text)
    {
        dialog->Show();
        dialog->Raise();
        PumpUiEvents([this] { return dialog->IsShownOnScreen(); }, 2000);
        ClickNode(window, wyn);
        TypeIntoField(*Control<wxTextCtrl>(field), text);
        dialog->Close();
        PumpUiEvents([&] { return !dialog->IsShown(); }, 2000);
        EXPECT_FALSE(dialog->IsShown());
    };
    closeWhileTyped(CEvolutionaryTreeDialog::kName, "Wynn");
    const std::vector<std::string> renamed = {"Root none.ply 4", "Lep2 l.ply 0", "Wynn w.ply 0",
                                              "Vee v.ply 0"};
    EXPECT_EQ(renamed, StoredNodes());
    EXPECT_TRUE(reporter.Texts().empty());
    closeWhileTyped(CEvolutionaryTreeDialog::kTime, "9");
    EXPECT_EQ(renamed, StoredNodes());
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_EQ(0u,
              reporter.Texts()[0].find("The age 9 was not taken: \"Wynn\" would be older than its parent"))
        << reporter.Texts()[0];
}

// Add Child on leaves at the present, twice down the same line: every node, the new ones included, is drawn
// whole inside the tree window, where a click chooses it.
TEST_F(TreeSiblingsDialogTest, ChildrenOfALeafAtThePresentAreDrawnInsideTheWindow)
{
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const CEvolutionaryTree& tree = window.GetTree();
    int parent = tree.FindNodeByName("Vee");
    for (int round = 0; round < 2; ++round)
    {
        ClickNode(window, parent);
        const int before = tree.GetNodeCount();
        ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kAddChild));
        PumpUiEvents([&] { return tree.GetNodeCount() == before + 1; }, 5000);
        parent = window.GetCurrentNode();
        ASSERT_EQ(before, parent) << "the new child is chosen";
    }
    SaveScreenshot(dialog, "tree-dialog-children-at-the-present.png");
    const int width = window.GetClientSize().GetWidth();
    for (const auto& node : tree.GetNodes())
    {
        SCOPED_TRACE(node.name);
        const wxPoint point = NodePoint(window, node.id);
        ASSERT_GE(point.x, 0) << "drawn where a click finds it";
        for (int x = point.x; x < width + 400; x += 2)
            if (window.HitTestNode(x, point.y) == node.id)
                EXPECT_LT(x, width) << "drawn beyond the window's right edge";
        ClickNode(window, node.id);
    }
}

// The Model and Compare Model boxes show what the tree holds: "none.ply" for the root of a tree opened
// again, a mesh stored while the dialog is open among the models, nothing once the chosen node is deleted,
// and Compare Model through a Move Down.
TEST_F(TreeSiblingsDialogTest, TheModelBoxesShowWhatTheTreeHoldsAtEveryMoment)
{
    auto* model = Control<wxComboBox>(CEvolutionaryTreeDialog::kModel);
    auto* compare = Control<wxComboBox>(CEvolutionaryTreeDialog::kCompare);
    dialog->StartLoading(nullptr, three.get(), &doubler);
    PumpUiEvents([] { return false; }, 50);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const CEvolutionaryTree& tree = window.GetTree();
    ClickNode(window, 0);
    EXPECT_EQ(0, window.GetCurrentNode());
    EXPECT_EQ("none.ply", model->GetValue().utf8_string())
        << model->GetSelection() << " of " << model->GetCount();
    EXPECT_EQ("none.ply", compare->GetValue().utf8_string());

    std::ofstream(folder.File("n.ply"), std::ios::binary) << "ply\n";
    const int lep2 = tree.FindNodeByName("Lep2");
    ClickNode(window, lep2);
    EXPECT_NE(wxNOT_FOUND, model->FindString("n.ply")) << "a mesh stored while the dialog is open is listed";

    ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kDelete));
    PumpUiEvents([&] { return tree.GetNodeCount() == 3; }, 5000);
    ASSERT_EQ(3, tree.GetNodeCount());
    EXPECT_EQ("", model->GetValue().utf8_string()) << "no node is chosen: no model is shown";
    EXPECT_EQ("", compare->GetValue().utf8_string());

    const int wyn = tree.FindNodeByName("Wyn");
    ClickNode(window, wyn);
    ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kMoveDown));
    PumpUiEvents([&] { return tree.GetChild(0, 1) == wyn; }, 5000);
    EXPECT_EQ(wyn, tree.GetChild(0, 1));
    EXPECT_EQ("none.ply", compare->GetValue().utf8_string());
}

// Delete on a node with children asks first, naming every node that would go with its model: No keeps the
// tree as it was, Yes removes the node and its subtree.
TEST_F(TreeSiblingsDialogTest, ADeleteOfMoreThanTheNodeSaysWhatGoesAndMayBeDeclined)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    const CEvolutionaryTree& tree = window.GetTree();
    const int wyn = tree.FindNodeByName("Wyn");
    ClickNode(window, wyn);
    ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kAddChild));
    PumpUiEvents([&] { return tree.GetNodeCount() == 5; }, 5000);
    ASSERT_EQ(5, tree.GetNodeCount());
    const std::vector<std::string> before = StoredNodes();

    ClickNode(window, wyn);
    reporter.ScriptAnswer(Platform::MessageAnswer::No);
    ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kDelete));
    PumpUiEvents([&] { return !reporter.Texts().empty(); }, 5000);
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_EQ("Delete \"Wyn\" and the 1 node under it? These nodes leave the tree (their models stay in the "
              "project):\n    \"Wyn\", model \"w.ply\"\n    \"Node 4\", no model\nThe tree's edge blobs are "
              "dropped: ComputeBlob makes them again.",
              reporter.Texts()[0]);
    EXPECT_TRUE(reporter.Messages()[0].defaultNo) << "Return answers No";
    EXPECT_EQ(5, tree.GetNodeCount());
    EXPECT_EQ(before, StoredNodes());

    reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kDelete));
    PumpUiEvents([&] { return tree.GetNodeCount() == 3; }, 5000);
    EXPECT_EQ((std::vector<std::string>{"Root none.ply 4", "Lep2 l.ply 0", "Vee v.ply 0"}), StoredNodes());
    // A leaf goes without a question.
    ClickNode(window, tree.FindNodeByName("Vee"));
    ClickWindow(*dialog->FindWindow(CEvolutionaryTreeDialog::kDelete));
    PumpUiEvents([&] { return tree.GetNodeCount() == 2; }, 5000);
    EXPECT_EQ(2, tree.GetNodeCount());
    EXPECT_EQ(2u, reporter.Texts().size()) << "no question for a leaf";
}
