// A specimen renamed in the project tree after it was paired with the atlas, in the real program: the
// question "Delete Correspondences" answered Yes, then the correspondence dialog with the atlas in A and
// the renamed specimen in B shows no pair and every primitive of both in their lists, ">>" pairs them
// afresh (each with its own, not with what an old pairing left out), and pane C morphs on the new pairs.
// The records of the old name stay in the project.
#include "ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "landmarks/ui/CCorrespondenceDialog.h"
#include "common/EnterName.h"

namespace
{
using Corr = CCorrespondenceDialog;

// The octahedron's six corners as single points; the specimen also holds a dimension between two points
// of its own, so that a list that leaves out paired points pairs the dimension's ends.
CLandmarkData Corners(bool withDimension)
{
    CLandmarkData data;
    const float corners[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& c : corners)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(c[0], c[1], c[2]);
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    if (withDimension)
    {
        CLandmarkPoint a, b;
        a.position = Toolbox::CPoint<float>(0.5f, 0.5f, 0);
        b.position = Toolbox::CPoint<float>(-0.5f, -0.5f, 0);
        data.AddDimension(data.FindOrAddPoint(a, -1), data.FindOrAddPoint(b, -1));
    }
    return data;
}

// The project of "atlas" and "spec", octahedra whose first four corners are paired both ways.
void MakePairedOctahedra(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Paired", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    CLandmarkData atlas = Corners(false);
    CLandmarkData spec = Corners(true);
    atlas.SetModelName("atlas");
    spec.SetModelName("spec");
    atlas.SelectCorrespondence("spec");
    spec.SelectCorrespondence("atlas");
    for (int i = 0; i < 4; ++i)
    {
        atlas.GetActiveCorrespondence()->SetSinglePointPair(i, i);
        spec.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    }
    ImportSpecimen(database, "atlas", kOctahedron, atlas);
    ImportSpecimen(database, "spec", kOctahedron, spec);
    ASSERT_TRUE(database.UpdateFile());
}

class RenamePairingGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override { MakePairedOctahedra(m_path); }

    // Project > Rename of the named item, the name dialog filled in with name and OK, the question
    // answered Yes.
    void Rename(CRegistrationView& view, const std::string& from, const std::string& to)
    {
        m_reporter.Clear();
        m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
        TypeNewName(view, from, to);
        const std::vector<Platform::CMessage> shown = m_reporter.Messages();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ("Delete Correspondences", shown[0].caption);
        EXPECT_EQ(Platform::MessageButtons::YesNoCancel, shown[0].buttons);
        m_reporter.Clear();
    }

    // Project > Rename of the named item, the name dialog filled in with name and OK.
    void TypeNewName(CRegistrationView& view, const std::string& from, const std::string& to)
    {
        Select(view, from);
        ASSERT_TRUE(IsMenuEnabled(kRename));
        CModalDialogActor actor(
            [to](wxDialog& dialog)
            {
                EXPECT_EQ("Change name", dialog.GetTitle());
                EnterName(dialog, to);
            });
        SendCommand(kRename);
        EXPECT_TRUE(actor.HasActed());
    }

    static std::vector<std::string> Rows(wxWindow& dialog, int id)
    {
        auto* list = wxDynamicCast(dialog.FindWindow(id), wxListBox);
        std::vector<std::string> rows;
        if (list != nullptr)
            for (unsigned i = 0; i < list->GetCount(); ++i)
                rows.push_back(list->GetString(i).utf8_string());
        return rows;
    }

    // The number of the set's stored correspondence records naming nameA and nameB.
    static int Records(const CLandmarkData& set, const std::string& nameA, const std::string& nameB)
    {
        int count = 0;
        for (int i = 0; i < set.GetNumberOfCorrespondences(); ++i)
            count += set.GetCorrespondence(i)->GetNameA() == nameA &&
                     set.GetCorrespondence(i)->GetNameB() == nameB;
        return count;
    }
};
} // namespace

TEST_F(RenamePairingGuiTest, ARenamedSpecimenShowsEveryPrimitiveAndPairsAfresh)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Rename(*view, "spec", "spec renamed");
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int renamed = database.FindItem("spec renamed", 0, false);
    ASSERT_NE(0, renamed);
    // The project keeps the former name with the specimen, so that files naming it so merge into it.
    EXPECT_NE(0, database.FindChildByExtension(renamed, ".names"));
    EXPECT_EQ(std::vector<std::string>{"spec"}, database.GetFormerNames(renamed));
    LoadInto(*view, "atlas", kLoadIntoA);
    LoadInto(*view, "spec renamed", kLoadIntoB);
    CCorrespondenceDialog* dialog = ShowCorrespondenceDialog(*view);
    ASSERT_NE(nullptr, dialog);
    const std::vector<std::string> all = {"s1", "s2", "s3", "s4", "s5", "s6"};
    EXPECT_EQ(all, Rows(*dialog, Corr::kListA));
    EXPECT_EQ(all, Rows(*dialog, Corr::kListB));
    EXPECT_TRUE(Rows(*dialog, Corr::kPairList).empty());
    PanePicture(*view->GetPaneC(), "rename-pane-c-before");
    Screenshot(*dialog, "rename-dialog-before");

    ClickButton(*dialog, Corr::kPairAll);
    EXPECT_TRUE(Rows(*dialog, Corr::kListA).empty());
    EXPECT_TRUE(Rows(*dialog, Corr::kListB).empty());
    EXPECT_EQ(6u, Rows(*dialog, Corr::kPairList).size());
    const CLandmarkData& atlas = view->GetPaneA()->GetMeshData()->GetLandmarks();
    const CLandmarkData& spec = view->GetPaneB()->GetMeshData()->GetLandmarks();
    for (const CLandmarkData* set : {&atlas, &spec})
    {
        const COneWayCurveCorrespondence& active = *set->GetActiveCorrespondence();
        ASSERT_EQ(6, active.GetNumberOfSinglePointPairs());
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(i, active.GetSinglePointPair(i).a);
            EXPECT_EQ(i, active.GetSinglePointPair(i).b);
        }
    }
    // Fresh records on both sides; those of the old name are kept.
    EXPECT_EQ(1, Records(atlas, "atlas", "spec renamed"));
    EXPECT_EQ(1, Records(spec, "spec renamed", "atlas"));
    EXPECT_EQ(1, Records(atlas, "atlas", "spec"));
    EXPECT_EQ(1, Records(spec, "spec", "atlas"));
    // Pane C morphs on the six corners.
    PumpUiEvents([&] { return !view->IsMorphRequested(); }, 10000);
    EXPECT_EQ(6, view->GetPaneC()->GetLandmarks().GetNumberOfPoints());
    PanePicture(*view->GetPaneC(), "rename-pane-c-paired");
    Screenshot(*dialog, "rename-dialog-paired");
}

// Project > Rename through the real tree and its name dialog: a name the tree could not show (a tab, a
// line break, nothing but spaces) is refused with the reason, and the item keeps its name and its row.
TEST_F(RenamePairingGuiTest, NamesTheTreeCannotShowAreRefusedWithTheReason)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::pair<std::string, std::string> cases[] = {
        {"spec\tB",
         "The item was not renamed: the name \"spec[tab]B\" holds a tab, which the project tree and "
         "the panes cannot show."},
        {"spec\nB", "The item was not renamed: the name \"spec[line break]B\" holds a line break"},
        {"   ", "The item was not renamed: the name \"   \" holds nothing but spaces"},
    };
    for (const auto& [name, why] : cases)
    {
        SCOPED_TRACE(why);
        m_reporter.Clear();
        TypeNewName(*view, "spec", name);
        const std::vector<Platform::CMessage> shown = m_reporter.Messages();
        ASSERT_EQ(1u, shown.size()) << "refused before the question on correspondences";
        EXPECT_EQ(0u, shown[0].text.find(why)) << shown[0].text;
        EXPECT_EQ("Change name", shown[0].caption);
        CDatabaseTreeView& tree = Tree(*view);
        const int spec = tree.GetDatabase()->FindItem("spec", 0, false);
        ASSERT_NE(0, spec);
        EXPECT_EQ("spec", tree.GetItemText(tree.FindTreeItem(spec)).utf8_string());
    }

    // The tree's own label editor, on the root row (the project's name).
    m_reporter.Clear();
    CDatabaseTreeView& tree = Tree(*view);
    const std::string project = tree.GetDatabase()->GetName();
    // The label editor ends when it loses the focus, which a late activation of the project window can
    // take on a busy machine: the edit starts again until the editor holds the focus, and the name is typed
    // before any other event is handled.
    const auto editing = [&] { return tree.GetEditControl() && wxWindow::FindFocus() == tree.GetEditControl(); };
    for (int attempt = 0; attempt < 5 && !editing(); ++attempt)
    {
        tree.EditLabel(tree.GetRootItem());
        PumpUiEvents(
            [&] { return tree.GetEditControl() == nullptr || wxWindow::FindFocus() == tree.GetEditControl(); },
            20000);
    }
    ASSERT_NE(nullptr, tree.GetEditControl());
    tree.GetEditControl()->SetValue("Octahedra\tpaired");
    tree.EndEditLabel(tree.GetRootItem(), false);
    PumpUiEvents([&] { return !m_reporter.Texts().empty(); }, 2000);
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(
        "The name was not changed: the name \"Octahedra[tab]paired\" holds a tab, which the project tree "
        "and the panes cannot show.",
        texts[0]);
    EXPECT_EQ(project, tree.GetDatabase()->GetName());
    EXPECT_EQ(project, tree.GetItemText(tree.GetRootItem()).utf8_string());
    m_reporter.Clear();
}
