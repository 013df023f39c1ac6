// Node edits of modify mode on a stored tree: every applied change is in the stored tree when it is read
// again; refused changes store nothing.

#include "TreeFolderFixture.h"

#include "trees/CTreeEditor.h"

#include "common/StoreSpecimen.h"
#include "landmarks/CLandmarkData.h"
#include "project/CModelDatabase.h"
#include "project/CTreeInDatabase.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace
{

class TreeEditorTest : public TreeFolder::CTreeFolderTest
{
protected:
    void SetUp() override
    {
        CTreeFolderTest::SetUp();
        tree.SetStorage(storage.get());
    }

    CEvolutionaryTree Reread()
    {
        Toolbox::CMemoryFile text;
        EXPECT_TRUE(storage->ReadStructure(text));
        text.Seek(0, Toolbox::CGenericFile::kSeekSet);
        CEvolutionaryTree stored;
        EXPECT_TRUE(stored.ReadFile(text));
        return stored;
    }
};

} // namespace

TEST_F(TreeEditorTest, EveryAppliedEditIsStored)
{
    CTreeEditor editor(tree);
    const int child = editor.AddChild(2);
    ASSERT_GE(child, 0);
    EXPECT_EQ(5, Reread().GetNodeCount());
    ASSERT_TRUE(editor.Rename(child, "D"));
    ASSERT_TRUE(editor.SetModel(child, "b.ply"));
    EXPECT_EQ("b.ply", Reread().GetModel(Reread().FindNodeByName("D")));
    ASSERT_TRUE(editor.MoveDown(2));
    EXPECT_EQ("C", Reread().GetName(Reread().GetChild(1, 0)));
    // The root stays at 10.
    ASSERT_TRUE(editor.SetTimeText(1, "7.5"));
    EXPECT_FLOAT_EQ(2.5f, Reread().GetBranchLength(0, 0));
    ASSERT_TRUE(editor.Delete(3));
    EXPECT_EQ(-1, Reread().FindNodeByName("C"));
    EXPECT_FALSE(editor.Delete(0));
    // The ids are those the stored tree has when read again, so blob names made from them stay true.
    const CEvolutionaryTree stored = Reread();
    ASSERT_EQ(stored.GetNodeCount(), tree.GetNodeCount());
    for (const auto& node : tree.GetNodes())
        EXPECT_EQ(node.name, stored.GetName(node.id)) << node.id;
}

// The edge blobs are named by node ids: an edit that renumbers the nodes (Delete) or changes a leaf's
// shape (Model) drops them and says so, so that no edge shows another edge's morph; other edits keep them.
TEST_F(TreeEditorTest, EditsThatOrphanTheBlobsDropThem)
{
    const auto withBlobs = [&]
    {
        WriteAllBlobs(2);
        WriteBlob("FullTree.blob", 2, 0, 1);
    };
    struct Case
    {
        const char* what;
        std::function<bool(CTreeEditor&)> edit;
        bool drops;
    };
    const Case cases[] = {
        {"rename", [](CTreeEditor& e) { return e.Rename(3, "D"); }, false},
        {"move", [](CTreeEditor& e) { return e.MoveDown(2); }, false},
        {"model", [](CTreeEditor& e) { return e.SetModel(3, "b.ply"); }, true},
        {"delete", [](CTreeEditor& e) { return e.Delete(2); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        withBlobs();
        CTreeEditor editor(tree);
        ASSERT_TRUE(c.edit(editor));
        EXPECT_EQ(c.drops, editor.DroppedBlobs());
        for (const char* name : {"From0To1.blob", "From1To2.blob", "From1To3.blob", "FullTree.blob"})
            EXPECT_EQ(!c.drops, storage->HasBlob(name)) << name;
    }
    // Without blobs, nothing is said.
    CTreeEditor editor(tree);
    ASSERT_TRUE(editor.SetModel(1, "b.ply"));
    EXPECT_FALSE(editor.DroppedBlobs());
}

// Add Child keeps every age the user entered: the child is two million years younger than its parent, or
// at the present when that would lie in the future; no other node moves, in memory or once read again.
TEST_F(TreeEditorTest, AddChildKeepsTheAgesTheUserEntered)
{
    CTreeEditor editor(tree);
    // The leaves at 0, and one leaf typed to 1.5.
    ASSERT_TRUE(editor.SetTimeText(3, "1.5"));
    const auto times = [](const CEvolutionaryTree& t)
    {
        std::map<std::string, float> byName;
        for (const auto& node : t.GetNodes())
            byName[node.name] = node.time;
        return byName;
    };
    std::map<std::string, float> expected = times(tree);
    ASSERT_EQ((std::map<std::string, float>{{"Root", 10}, {"A", 6}, {"B", 0}, {"C", 1.5f}}), expected);
    struct Case
    {
        int parent;
        float childTime;
    };
    // Under C (1.5): at the present. Under B (0): at the present too. Under A (6): 4.
    for (const Case& c : {Case{3, 0}, Case{2, 0}, Case{1, 4}})
    {
        SCOPED_TRACE(c.parent);
        const int child = editor.AddChild(c.parent);
        ASSERT_GE(child, 0);
        expected[tree.GetName(child)] = c.childTime;
        EXPECT_EQ(expected, times(tree));
        EXPECT_EQ(expected, times(Reread()));
        EXPECT_FLOAT_EQ(tree.GetTime(c.parent) - c.childTime, tree.GetBranchLengthTo(c.parent, child));
    }
}

TEST_F(TreeEditorTest, RefusedEditsStoreNothing)
{
    CTreeEditor editor(tree);
    struct Case
    {
        const char* what;
        std::function<bool()> edit;
    };
    const std::vector<Case> cases = {
        {"a name in use", [&] { return editor.Rename(2, "c"); }},
        {"a quote in a name", [&] { return editor.Rename(2, "B\"x"); }},
        {"an empty time", [&] { return editor.SetTimeText(1, ""); }},
        {"a lone minus", [&] { return editor.SetTimeText(1, "-"); }},
        {"a time with trailing text", [&] { return editor.SetTimeText(1, "3x"); }},
        {"a time that is no finite number", [&] { return editor.SetTimeText(1, "nan"); }},
        {"a child older than its parent", [&] { return editor.SetTimeText(1, "12"); }},
        {"the same model", [&] { return editor.SetModel(2, "b.ply"); }},
        {"a quote in a model", [&] { return editor.SetModel(2, "q\"x.ply"); }},
        {"moving the first child up", [&] { return editor.MoveUp(2); }},
        {"a node that is not there", [&] { return editor.Rename(42, "Z"); }},
    };
    std::filesystem::remove(folder.File("tree.tree"));
    for (const Case& c : cases)
    {
        EXPECT_FALSE(c.edit()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder.File("tree.tree"))) << c.what;
    }
    EXPECT_EQ("B", tree.GetName(2));
    EXPECT_EQ("b.ply", tree.GetModel(2));
    EXPECT_FLOAT_EQ(6, tree.GetTime(1));
    std::string refusal;
    EXPECT_FALSE(editor.SetModel(2, "q\"x.ply", &refusal));
    EXPECT_EQ(
        "The model q\"x.ply was not taken: it holds a double quote (\"), which the tree file puts around "
        "names and cannot store inside one.",
        refusal);
}

// An age that would make a branch of negative length (a node older than its parent or younger than a
// child), or that lies in the future, is refused with why and what would fit, and nothing is stored; an
// age equal to its parent's, or off it by float rounding, is taken.
TEST_F(TreeEditorTest, AgesThatWouldTurnABranchAroundAreRefusedWithWhy)
{
    CTreeEditor editor(tree);
    struct Case
    {
        int id;
        const char* typed;
        std::string refusal; // empty: taken
        float stored;        // the node's age read back from the stored tree
    };
    const std::vector<Case> cases = {
        {2, "7",
         "The age 7 was not taken: \"B\" would be older than its parent \"A\" (6 million years ago). "
         "Give it 6 or less, or make \"A\" older first.",
         0},
        {0, "5.5",
         "The age 5.5 was not taken: \"Root\" would be younger than its child \"A\" (6 million years "
         "ago). Give it 6 or more, or make \"A\" younger first.",
         10},
        {3, "-1", "The age -1 was not taken: ages count millions of years back from the present, which is 0.",
         0},
        {2, "6", "", 6},
        {3, "6.00005", "", 6},
        {1, "10", "", 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        std::string refusal = "left over";
        EXPECT_EQ(c.refusal.empty(), editor.SetTimeText(c.id, c.typed, &refusal));
        EXPECT_EQ(c.refusal, refusal);
        EXPECT_FLOAT_EQ(c.stored, tree.GetTime(c.id));
        EXPECT_FLOAT_EQ(c.stored, Reread().GetTime(c.id));
    }
    // Every branch of the stored tree keeps its length: none was turned around.
    const CEvolutionaryTree stored = Reread();
    for (const auto& node : stored.GetNodes())
        for (int i = 0; i < stored.GetChildCount(node.id); ++i)
            EXPECT_GE(stored.GetBranchLength(node.id, i), 0) << node.name;
}

TEST_F(TreeEditorTest, FieldsShowTheNodeAndTheModelChoicesEndWithNone)
{
    CTreeEditor editor(tree);
    const std::vector<std::string> models = editor.ListModels();
    EXPECT_EQ((std::vector<std::string>{"b.ply", "none.ply"}), models);

    const CTreeEditor::CFields b = editor.Describe(2, models);
    EXPECT_TRUE(b.enabled);
    EXPECT_FALSE(b.canMoveUp);
    EXPECT_TRUE(b.canMoveDown);
    EXPECT_EQ("B", b.name);
    EXPECT_EQ("0.00", b.time);
    EXPECT_EQ(0, b.modelIndex);
    EXPECT_EQ(1, b.compareIndex);
    // c.ply is not stored: named as missing, never shown as "none.ply".
    EXPECT_EQ(-1, editor.Describe(3, models).modelIndex);
    EXPECT_EQ("c.ply (missing)", editor.Describe(3, models).missingModel);
    EXPECT_EQ("", b.missingModel);
    EXPECT_EQ("6.00", editor.Describe(1, models).time);

    const CTreeEditor::CFields none = editor.Describe(-1, models);
    EXPECT_FALSE(none.enabled);
    EXPECT_EQ("", none.name);
    EXPECT_EQ("", none.time);

    CEvolutionaryTree unstored;
    EXPECT_EQ((std::vector<std::string>{"none.ply"}), CTreeEditor(unstored).ListModels());
}

// The Model box shows a node's model by its whole name: a longer name that begins with it is another model
// ("feuille_e" deleted, "feuille_e_v2" kept), and the node's model is named as missing. A project finds its
// models ignoring case, so there a name of other case is the node's model; a tree folder's files are found
// by their exact names.
TEST_F(TreeEditorTest, TheModelBoxMatchesWholeNames)
{
    for (const char* name : {"feuille_e_v2.ply", "Feuille_f.ply"})
        std::ofstream(folder.File(name), std::ios::binary) << "ply\n";
    CModelDatabase database;
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", folder.File("p.tess")));
    ASSERT_TRUE(database.Open(folder.File("p.tess")));
    for (const char* name : {"feuille_e_v2", "Feuille_f", "b"})
        ASSERT_NE(0, StoreSpecimen(database, name, TreeFolder::MakeMesh(0, 0), CLandmarkData()));
    int item = 0;
    ASSERT_TRUE(database.AddTree("t", 0, 1024, item));
    const std::unique_ptr<CMeshBlend::CTreeInterface> project =
        CMeshBlend::CTreeInDatabase::Create(item, &database);
    const struct
    {
        const char* model;
        const char* inFolder;
        const char* inProject;
    } cases[] = {
        {"feuille_e", "feuille_e (missing)", "feuille_e (missing)"},
        {"feuille_e_v2", "feuille_e_v2 (missing)", "feuille_e_v2"},
        {"feuille_e_v2.ply", "feuille_e_v2.ply", "feuille_e_v2.ply (missing)"},
        {"Feuille_f.ply", "Feuille_f.ply", "Feuille_f.ply (missing)"},
        {"feuille_f.ply", "feuille_f.ply (missing)", "feuille_f.ply (missing)"},
        {"feuille_f", "feuille_f (missing)", "Feuille_f"},
        {"b", "b (missing)", "b"},
    };
    for (const auto& [where, place] :
         {std::pair<const char*, CMeshBlend::CTreeInterface*>{"in the folder", storage.get()},
          std::pair<const char*, CMeshBlend::CTreeInterface*>{"in the project", project.get()}})
    {
        tree.SetStorage(place);
        CTreeEditor editor(tree);
        const std::vector<std::string> models = editor.ListModels();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(where) + ": " + c.model);
            tree.SetModel(3, c.model);
            const CTreeEditor::CFields fields = editor.Describe(3, models);
            const std::string shown =
                fields.modelIndex >= 0 ? models[std::size_t(fields.modelIndex)] : fields.missingModel;
            EXPECT_EQ(place == storage.get() ? c.inFolder : c.inProject, shown);
        }
    }
}

// A name is stored with every character the tree file can hold, each in its place, and read back so; a
// name the file cannot hold, or one in use, is refused with why, and nothing is stored.
TEST_F(TreeEditorTest, NamesAreKeptAsTypedOrRefusedWithWhy)
{
    CTreeEditor editor(tree);
    const std::string longest(CEvolutionaryTree::kMaxTextBytes, 'n');
    for (const std::string& name :
         {std::string("Homo sp. A"), std::string("MCZ-23 féminin"), std::string("  spaced out  "),
          std::string("l'os \\ 1/2 \t{x}"), std::string("End of the line"), std::string(""), longest})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(editor.Rename(2, name));
        const CEvolutionaryTree stored = Reread();
        EXPECT_EQ(name, stored.GetName(2));
        EXPECT_EQ(name, stored.GetNode(1).childNames[0]);
    }
    ASSERT_TRUE(editor.Rename(2, "B"));
    struct Case
    {
        std::string typed;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"ab\"cd", "The name ab\"cd was not taken: it holds a double quote (\"), which the tree file puts "
                   "around names and cannot store inside one."},
        {"Homo \"sp. A\"", "The name Homo \"sp. A\" was not taken: it holds a double quote (\"), which the "
                           "tree file puts around names and cannot store inside one."},
        {"two\r\nlines", "The name two\r\nlines was not taken: it holds a line break, which the tree file "
                         "cannot store inside a name."},
        {"END", "The name END was not taken: the tree file marks its end with \"end\"."},
        {longest + "n", "The name " + longest +
                            "n was not taken: the tree file stores at most 500 bytes of "
                            "a name."},
        {"c", "The name c was not taken: \"C\" has it already (names are told apart regardless of upper and "
              "lower case)."},
    };
    const std::string before = Reread().GetName(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        std::string refusal;
        EXPECT_FALSE(editor.Rename(2, c.typed, &refusal));
        EXPECT_EQ(c.refusal, refusal);
        EXPECT_EQ("B", tree.GetName(2));
        EXPECT_EQ(before, Reread().GetName(2));
    }
}

namespace
{

// Root (10) -> Lep2, Wyn, Vee (0, each with a model) and AncB (5) -> X (0), Y (2): named siblings with
// models beside an inner node.
const char* const kSiblingsText = "Version 1\r\n"
                                  "\"Root\" \"none.ply\" 4\r\n10.000000 \"Lep2\"\r\n10.000000 \"Wyn\"\r\n"
                                  "10.000000 \"Vee\"\r\n5.000000 \"AncB\"\r\n"
                                  "\"Lep2\" \"l.ply\" 0\r\n\"Wyn\" \"w.ply\" 0\r\n\"Vee\" \"v.ply\" 0\r\n"
                                  "\"AncB\" \"none.ply\" 2\r\n5.000000 \"X\"\r\n3.000000 \"Y\"\r\n"
                                  "\"X\" \"x.ply\" 0\r\n\"Y\" \"y.ply\" 0\r\n\"end\"\r\n";

// Each node by name: its age, model, parent's name and depth.
struct CNodeFacts
{
    float time;
    std::string model;
    std::string parent;
    float depth;
    bool operator==(const CNodeFacts& o) const
    {
        return std::abs(time - o.time) < 1e-4f && model == o.model && parent == o.parent &&
               std::abs(depth - o.depth) < 1e-4f;
    }
};

std::map<std::string, CNodeFacts> Facts(const CEvolutionaryTree& tree)
{
    std::map<std::string, CNodeFacts> facts;
    for (const auto& node : tree.GetNodes())
        facts[node.name] = {node.time, node.model, tree.GetName(node.parent), node.depth};
    return facts;
}

void PrintTo(const CNodeFacts& f, std::ostream* out)
{
    *out << "{" << f.time << ", " << f.model << ", parent " << f.parent << ", depth " << f.depth << "}";
}

} // namespace

// Every edit keeps every other node whole: after it, each node keeps its name, age, model and parent in
// memory and in the stored tree read again (depths included, which the blends are weighted by), and the
// blobs are dropped by exactly the edits that change what they were made from.
TEST_F(TreeEditorTest, EveryEditKeepsEveryOtherNodeWholeAndDropsBlobsMadeFromWhatItChanged)
{
    struct Case
    {
        const char* what;
        std::function<bool(CTreeEditor&, const CEvolutionaryTree&)> edit;
        std::function<void(std::map<std::string, CNodeFacts>&)> change; // what the edit changes
        std::vector<std::string> order; // the root's children afterwards (empty: as before)
        bool dropsBlobs;
    };
    const auto id = [](const CEvolutionaryTree& t, const char* name) { return t.FindNodeByName(name); };
    const std::vector<Case> cases = {
        {"delete the middle sibling",
         [&](CTreeEditor& e, auto& t) { return e.Delete(id(t, "Wyn")); },
         [](auto& f) { f.erase("Wyn"); },
         {"Lep2", "Vee", "AncB"},
         true},
        {"delete the inner node",
         [&](CTreeEditor& e, auto& t) { return e.Delete(id(t, "AncB")); },
         [](auto& f)
         {
             for (const char* gone : {"AncB", "X", "Y"})
                 f.erase(gone);
         },
         {"Lep2", "Wyn", "Vee"},
         true},
        {"delete the first sibling",
         [&](CTreeEditor& e, auto& t) { return e.Delete(id(t, "Lep2")); },
         [](auto& f) { f.erase("Lep2"); },
         {"Wyn", "Vee", "AncB"},
         true},
        {"move the middle sibling up",
         [&](CTreeEditor& e, auto& t) { return e.MoveUp(id(t, "Wyn")); },
         [](auto&) {},
         {"Wyn", "Lep2", "Vee", "AncB"},
         false},
        {"move the middle sibling down",
         [&](CTreeEditor& e, auto& t) { return e.MoveDown(id(t, "Wyn")); },
         [](auto&) {},
         {"Lep2", "Vee", "Wyn", "AncB"},
         false},
        {"rename",
         [&](CTreeEditor& e, auto& t) { return e.Rename(id(t, "Vee"), "Vee 2"); },
         [](auto& f)
         {
             f["Vee 2"] = f["Vee"];
             f.erase("Vee");
         },
         {"Lep2", "Wyn", "Vee 2", "AncB"},
         false},
        {"an inner node's age",
         [&](CTreeEditor& e, auto& t) { return e.SetTimeText(id(t, "AncB"), "2.555"); },
         [](auto& f)
         {
             f["AncB"].time = 2.555f;
             f["AncB"].depth = 7.445f;
         },
         {},
         true},
        {"the root's age",
         [&](CTreeEditor& e, auto&) { return e.SetTimeText(0, "12"); },
         [](auto& f)
         {
             for (auto& [name, node] : f)
                 node.depth += 2;
             f["Root"] = {12, "none.ply", "", 0};
         },
         {},
         true},
        {"a leaf's model",
         [&](CTreeEditor& e, auto& t) { return e.SetModel(id(t, "Wyn"), "v.ply"); },
         [](auto& f) { f["Wyn"].model = "v.ply"; },
         {},
         true},
        {"a child of a leaf",
         [&](CTreeEditor& e, auto& t) { return e.AddChild(id(t, "Y")) >= 0; },
         [](auto& f) {
             f["Node 7"] = {0, "none.ply", "Y", 10};
         },
         {},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ofstream(folder.File("siblings.tree"), std::ios::binary) << kSiblingsText;
        storage = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "siblings.tree");
        tree.SetStorage(storage.get());
        const CEvolutionaryTree before = Reread();
        tree = before;
        tree.SetStorage(storage.get());
        WriteAllBlobs(2);
        WriteBlob("FullTree.blob", 2, 0, 1);
        std::map<std::string, CNodeFacts> expected = Facts(before);
        c.change(expected);

        CTreeEditor editor(tree);
        ASSERT_TRUE(c.edit(editor, tree));
        const CEvolutionaryTree stored = Reread();
        EXPECT_EQ(expected, Facts(tree));
        EXPECT_EQ(expected, Facts(stored));
        std::vector<std::string> order;
        for (const std::string& name : stored.GetNode(0).childNames)
            order.push_back(name);
        if (!c.order.empty())
        {
            EXPECT_EQ(c.order, order);
        }
        // Ids stay as a reread gives them, so that blob names made from them stay true.
        for (const auto& node : tree.GetNodes())
            EXPECT_EQ(node.name, stored.GetName(node.id));
        EXPECT_EQ(c.dropsBlobs, editor.DroppedBlobs());
        EXPECT_EQ(!c.dropsBlobs, storage->HasBlob("FullTree.blob"));
        EXPECT_EQ(!c.dropsBlobs, storage->HasBlob("From0To1.blob"));
    }
}
