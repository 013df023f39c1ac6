#pragma once

// The project an evolutionary tree is made in, as a user makes it: "Spheres", three sphere specimens paired
// with the atlas (with curves of semi-landmarks, or the bunny scans of TreeScans.h instead), and the steps
// of the tree dialog and window taken through the toolkit.

#include "ProjectWindowFixture.h"

#include "morphometrics/AtlasScene.h"
#include "morphometrics/TreeScans.h"

#include "common/AnswerModal.h"
#include "common/ModalDialogActor.h"
#include "common/TypeIntoField.h"
#include "trees/ui/ClickTreeNode.h"
#include "trees/ui/Screenshot.h"
#include "project/CBlobInterface.h"
#include "project/CMeshData.h"
#include "project/CModelDatabaseItems.h"
#include "project/CTreeInDatabase.h"
#include "trees/CTreeLoadingInterface.h"
#include "blobs/CCompositionSpanningBlob.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/ShowStatusWord.h"
#include "toolbox/CProgressManager.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

// In the anonymous namespace, as the project window fixture it builds on.
namespace
{

using Point = Toolbox::CPoint<float>;

inline const char* const kSpecimens[] = {"atlas.ply", "s1.ply", "s2.ply"};

class TreeFromNewProjectGuiTest : public CProjectWindowFixture
{
protected:
    // The project "Spheres": three sphere specimens of different shapes, paired with the atlas (with
    // m_curves, each with a curve of semi-landmarks whose middle sits at a different place along it). With
    // m_scans, the bunny scans of TreeScans.h (MakeTreeSpecimens) instead.
    void MakeProject() override
    {
        m_path = (m_folder / "spheres.tess").string();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Spheres", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        std::vector<CMeshBlend::CMeshData> specimens;
        if (m_scans)
        {
            specimens = TreeScans::MakeTreeSpecimens();
            m_names.assign(std::begin(TreeScans::kTreeNames), std::end(TreeScans::kTreeNames));
        }
        else
            specimens = MakeSpheres();
        ImportSpecimens(database, specimens, m_names);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(database.UpdateFile());
    }

    std::vector<CMeshBlend::CMeshData> MakeSpheres() const
    {
        const auto turn = [](float angle, float shift, Point scale)
        {
            return [=](const Point& p)
            {
                const float c = std::cos(angle), s = std::sin(angle);
                const Point q(scale.x * p.x, scale.y * p.y, scale.z * p.z);
                return Point(c * q.x - s * q.y + shift, s * q.x + c * q.y, q.z);
            };
        };
        const std::vector<AtlasScene::Motion> motions = {
            turn(0, 0, Point(1, 1, 1)), turn(0.4f, 1, Point(1.8f, 1, 1)), turn(-0.7f, -2, Point(1, 1, 0.5f))};
        std::vector<CMeshBlend::CMeshData> specimens(3);
        for (std::size_t k = 0; k < 3; ++k)
            AtlasScene::MakeSphereSpecimen(specimens[k], kSpecimens[k], motions[k], m_curves,
                                           k == 0 ? 0.5f : 0.3f);
        for (std::size_t k = 1; k < 3; ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        return specimens;
    }

    // Three children of the lone root take the three specimens in the open dialog; their ids. A new tree's
    // root stands at the present: it is given the age 2 first, so that the children, at the present, lie
    // apart from it.
    std::vector<int> AddSpecimenLeaves(CEvolutionaryTreeDialog& dialog)
    {
        CEvolutionaryTreeWindow& window = dialog.GetTreeWindow();
        window.SetCurrentNode(0);
        if (window.GetTree().GetTime(0) < 2)
        {
            // Set and taken as Enter takes it (the steps the tests check type it with real keys).
            auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CEvolutionaryTreeDialog::kTime));
            field->SetValue("2");
            wxCommandEvent enter(wxEVT_TEXT_ENTER, CEvolutionaryTreeDialog::kTime);
            enter.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(enter);
        }
        std::vector<int> leaves;
        for (const char* model : m_names)
        {
            window.SetCurrentNode(0);
            Click(dialog, CEvolutionaryTreeDialog::kAddChild);
            leaves.push_back(window.GetCurrentNode());
            Choose(dialog, CEvolutionaryTreeDialog::kModel, model);
        }
        return leaves;
    }

    // Makes "Evolutionary Tree 1" with the project tree's New Tree, opens it (OpenTree, the accurate loader),
    // gives its root one leaf per specimen (AddSpecimenLeaves) and computes the edge blobs.
    // Out: treeItem - the tree's item; leaves (optional) - the leaves' node ids. The tree dialog, or null.
    CEvolutionaryTreeDialog* MakeTreeWithBlobs(CRegistrationView& view, int& treeItem,
                                               std::vector<int>* leaves = nullptr)
    {
        SendCommand(TreeCommandRules::kNewTree);
        treeItem = Tree(view).GetDatabase()->FindItem("Evolutionary Tree 1", 0, false);
        CEvolutionaryTreeDialog* dialog = treeItem != 0 ? OpenTree(view, treeItem) : nullptr;
        if (dialog == nullptr)
            return nullptr;
        const std::vector<int> added = AddSpecimenLeaves(*dialog);
        if (leaves != nullptr)
            *leaves = added;
        Click(*dialog, CEvolutionaryTreeDialog::kComputeBlob);
        return dialog;
    }

    // Leaves modify mode for navigation and waits until the tree window shows the three edges.
    static void NavigateThreeEdges(CEvolutionaryTreeDialog& dialog)
    {
        Click(dialog, CEvolutionaryTreeDialog::kModify);
        CEvolutionaryTreeWindow& window = dialog.GetTreeWindow();
        window.Refresh();
        PumpUiEvents([&] { return window.HasTreeExtent() && window.GetLoader()->GetEdgeCount() == 3; }, 5000);
    }

    // Opens the tree item through the project tree's Open item, answering "Tree Viewing Options" with
    // Escape (the accurate loader) unless told otherwise; the tree dialog, or null.
    // answer: the end of "Tree Viewing Options" (the id of "&Preview", 1035, chooses the preview loader).
    CEvolutionaryTreeDialog* OpenTree(CRegistrationView& view, int item, int answer = wxID_CANCEL)
    {
        CModalDialogActor actor([answer](wxDialog& dialog) { dialog.EndModal(answer); });
        CDatabaseTreeView& tree = Tree(view);
        tree.SelectOnly(tree.FindTreeItem(item));
        wxCommandEvent open(wxEVT_MENU, TreeCommandRules::kOpenItem);
        tree.GetEventHandler()->ProcessEvent(open);
        // The view's shown dialog: one it replaced may wait for its deletion still.
        CEvolutionaryTreeWindow* window = view.GetShownTreeWindow(true);
        return window != nullptr ? dynamic_cast<CEvolutionaryTreeDialog*>(window->GetParent()) : nullptr;
    }

    static void Click(CEvolutionaryTreeDialog& dialog, int id)
    {
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(button->IsEnabled()) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    // Chooses text in the dialog's combo box id as a user picks it from the list.
    static void Choose(CEvolutionaryTreeDialog& dialog, int id, const std::string& text)
    {
        auto* combo = dynamic_cast<wxComboBox*>(dialog.FindWindow(id));
        ASSERT_NE(nullptr, combo);
        const int index = combo->FindString(wxString::FromUTF8(text));
        ASSERT_NE(wxNOT_FOUND, index) << text;
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetEventObject(combo);
        event.SetInt(index);
        event.SetString(combo->GetString(index));
        combo->GetEventHandler()->ProcessEvent(event);
    }

    // The dialog's "Millions of Years Ago" field clicked, its text selected and replaced by typed keys,
    // and the entry ended with Return.
    static void TypeTime(CEvolutionaryTreeDialog& dialog, const std::string& text)
    {
        auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CEvolutionaryTreeDialog::kTime));
        ASSERT_NE(nullptr, field);
        EnterIntoField(*field, text);
    }

    // The dialog raised above the project window, where the pointer reaches it.
    static void RaiseDialog(CEvolutionaryTreeDialog& dialog)
    {
        dialog.Raise();
        PumpUiEvents([&] { return dialog.IsShownOnScreen(); }, 2000);
        PumpUiEvents([] { return false; }, 200);
    }

    bool m_curves = false;
    bool m_scans = false;
    // The specimens' names, in the order the leaves take them.
    std::vector<const char*> m_names{std::begin(kSpecimens), std::end(kSpecimens)};

    // A key typed into the tree window through the toolkit, as a user with the pointer over the window does
    // it; then the events it causes are handled.
    static void PressInTreeWindow(CEvolutionaryTreeWindow& window, int key)
    {
        window.GetParent()->Raise();
        window.SetFocus();
        wxUIActionSimulator keys;
        keys.MouseMove(window.GetScreenRect().GetTopLeft() + wxPoint(4, 4));
        PumpUiEvents([&] { return window.HasFocus(); }, 1000);
        keys.Char(key);
        PumpUiEvents([] { return false; }, 150);
    }

    // Pane C's picture once the loader has finished the shape it is loading.
    static std::vector<std::uint8_t> PaneCWhenLoaded(CRegistrationView& view, CTreeLoadingInterface& loader,
                                                     int& width, int& height)
    {
        PumpUiEvents([&] { return !loader.IsLocked(); }, 5000);
        return RenderPane(*view.GetPaneC(), width, height);
    }

    // A left click in the tree window at fraction t along the first edge; pane C's picture once the
    // loader has the shape.
    std::vector<std::uint8_t> ShowAlongEdge(CRegistrationView& view, CEvolutionaryTreeWindow& window,
                                            int edge, float t, int& width, int& height)
    {
        const auto& e = window.GetLoader()->GetEdges()[std::size_t(edge)];
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetPosition(wxPoint(int(e.fromPoint[0] + t * (e.toPoint[0] - e.fromPoint[0])),
                                  int(e.fromPoint[1] + t * (e.toPoint[1] - e.fromPoint[1]))));
        click.m_leftDown = true;
        window.GetEventHandler()->ProcessEvent(click);
        wxMouseEvent release(wxEVT_LEFT_UP);
        release.SetPosition(click.GetPosition());
        window.GetEventHandler()->ProcessEvent(release);
        PumpUiEvents([&] { return !window.GetLoader()->IsLocked(); }, 5000);
        PumpUiEvents([] { return false; }, 150);
        return RenderPane(*view.GetPaneC(), width, height);
    }
};

class TreeSlidingGuiTest : public TreeFromNewProjectGuiTest
{
protected:
    TreeSlidingGuiTest() { m_curves = true; }
};

inline long CountDiffering(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    long changed = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        changed += a[i] != b[i];
    return changed;
}

} // namespace
