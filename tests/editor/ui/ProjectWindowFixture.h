#pragma once

// The project window in the real program for GUI tests: a generated project opened through the document
// manager, items loaded into the panes, and the panes' pictures (PanePicture.h).
#include "common/AnswerModal.h"
#include "common/ClickWindow.h"
#include "common/GuiTest.h"
#include "common/PanePicture.h"
#include "common/StoreSpecimen.h"
#include "common/WriteGridPly.h"
#include "frame/AppTestFixture.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/CSplitterChildFrame.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "frame/CMainFrame.h"
#include "frame/CTessorelApp.h"
#include "frame/CTessorelDocManager.h"
#include "views/CommandIds.h"
#include "landmarks/CLandmarkData.h"
#include "platform/Reporter.h"
#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/TreeCommandRules.h"
#include "editor/ui/CDatabaseTreeView.h"
#include "landmarks/ui/CCorrespondenceDialog.h"
#include "project/ui/CExportDialog.h"
#include "project/ui/COverwriteDialog.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include <GL/gl.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace TreeCommandRules;

// An octahedron of radius 1 at the origin as ASCII PLY.
inline const char* const kOctahedron =
    "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\n"
    "property float z\nelement face 8\nproperty list uchar int vertex_indices\n"
    "end_header\n1 0 0\n-1 0 0\n0 1 0\n0 -1 0\n0 0 1\n0 0 -1\n"
    "3 0 2 4\n3 2 1 4\n3 1 3 4\n3 3 0 4\n3 2 0 5\n3 1 2 5\n3 3 1 5\n3 0 3 5\n";

inline void Fill(Toolbox::CMemoryFile& file, const std::string& bytes)
{
    file.WriteCharArray(bytes.data(), static_cast<unsigned>(bytes.size()));
}

inline CLandmarkData OnePoint(float x)
{
    CLandmarkData data;
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(x, 0, 0);
    data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    return data;
}

// Imports the model name (a PLY file's bytes and its landmarks) into the project's top group.
inline void ImportSpecimen(CModelDatabase& database, const std::string& name, const std::string& ply,
                           const CLandmarkData& landmarks)
{
    Toolbox::CMemoryFile meshFile;
    Toolbox::CMemoryFile landmarkFile;
    Fill(meshFile, ply);
    ASSERT_TRUE(landmarks.Write(landmarkFile));
    CImportQuestions questions;
    int id = 0;
    ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, name, ".ply", 0, questions, id));
}

// Imports each specimen (its mesh and landmarks) into the project's top group as the model of its name.
inline void ImportSpecimens(CModelDatabase& database, const std::vector<CMeshBlend::CMeshData>& specimens,
                            const std::vector<const char*>& names)
{
    ASSERT_EQ(specimens.size(), names.size());
    for (std::size_t k = 0; k < specimens.size(); ++k)
        StoreSpecimen(database, names[k], specimens[k].GetMesh(), specimens[k].GetLandmarks());
}

// The project "Skulls": model "skull" (an octahedron with one landmark point), a broken model "broken"
// (its payload is no PLY) and a point set "cast" of three points in group "Casts".
inline void MakeSkulls(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Skulls", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    for (const auto& [name, mesh] : {std::pair{"skull", kOctahedron}, std::pair{"broken", "not a mesh"}})
        ImportSpecimen(database, name, mesh, OnePoint(1));
    CImportQuestions questions;
    int group = 0;
    ASSERT_TRUE(database.AddGroup("Casts", 0, group));
    CSimplePointSet points;
    for (float x : {0.0f, 1.0f, 2.0f})
        points.AddPoint(Toolbox::CPoint<float>(x, 1, 0), false, 0);
    ASSERT_TRUE(database.ImportPoints2(points, "cast", group, questions));
    ASSERT_TRUE(database.UpdateFile());
}

// Adds the model "tall": the octahedron with its top corner pulled up to z = 2.
inline void AddTallOctahedron(const std::string& path)
{
    std::string tall = kOctahedron;
    tall.replace(tall.find("0 0 1\n"), 6, "0 0 2\n");
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    ImportSpecimen(database, "tall", tall, OnePoint(1));
    ASSERT_TRUE(database.UpdateFile());
}

// Adds the model "grid": the plate z = 0.3 - 0.05 (x^2 + y^2) sampled on side x side vertices
// (2 (side - 1)^2 triangles, see WriteGridPly), with one landmark; the PLY is written in folder first.
inline void AddGridPlate(const std::string& path, const std::filesystem::path& folder, int side)
{
    const std::string ply = (folder / "grid.ply").string();
    ASSERT_TRUE(WriteGridPly(ply, side, side));
    std::ifstream in(ply, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    ImportSpecimen(database, "grid", bytes, OnePoint(0));
    ASSERT_TRUE(database.UpdateFile());
    std::filesystem::remove(ply);
}

// The export dialog running its modal loop, or null.
inline CExportDialog* ModalExportDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<CExportDialog*>(window); found && found->IsModal())
            return found;
    return nullptr;
}

// The program started on a generated project file at m_path, ready to be opened: the steps the project
// window's GUI tests share (open it, select items, load them into panes and wait for the loads). The
// project is "Skulls" (see MakeSkulls) unless a test overrides MakeProject.
class CProjectWindowFixture : public CAppTestFixture
{
protected:
    void SetUp() override
    {
        CAppTestFixture::SetUp();
        m_path = (m_folder / "skulls.tess").string();
        MakeProject();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Start(StartArguments()));
        m_app->GetMainFrame()->SetSize(1200, 900);
    }

    void TearDown() override
    {
        // A test may have made the project read-only.
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
        CAppTestFixture::TearDown();
    }

    // Writes the project (and whatever else the program should find when it starts) at m_path, which a
    // test may point elsewhere first.
    virtual void MakeProject() { MakeSkulls(m_path); }

    // The program's command-line arguments.
    virtual std::vector<std::string> StartArguments() const { return {}; }

    // File Open of the project, as the recent-file list and dropped files open it; its view once pane A is
    // on the screen, or null.
    CRegistrationView* Open()
    {
        wxDocument* document =
            m_app->GetDocManager()->CreateDocument(wxString::FromUTF8(m_path), wxDOC_SILENT);
        if (document == nullptr)
            return nullptr;
        auto* view = dynamic_cast<CRegistrationView*>(document->GetFirstView());
        PumpUiEvents([view] { return view && view->GetPaneA()->IsShownOnScreen(); }, 3000);
        PumpUiEvents([] { return false; }, 100);
        return view;
    }

    CDatabaseTreeView& Tree(CRegistrationView& view) { return *view.GetTreeView(); }

    // Selects the named item alone in the project tree.
    void Select(CRegistrationView& view, const std::string& name)
    {
        CDatabaseTreeView& tree = Tree(view);
        tree.SelectOnly(tree.FindTreeItem(tree.GetDatabase()->FindItem(name, 0, false)));
    }

    // Selects exactly the named items, one after the other as Ctrl-clicks add them.
    void SelectItems(CRegistrationView& view, const std::vector<std::string>& names)
    {
        CDatabaseTreeView& tree = Tree(view);
        tree.UnselectAll();
        for (const std::string& name : names)
            tree.SelectItem(tree.FindTreeItem(tree.GetDatabase()->FindItem(name, 0, false)), true);
    }

    // Until neither mesh pane is loading and pane C's morph after a load has run (at most 60 s: a morph of
    // millions of triangles under a sanitizer takes tens of seconds).
    void WaitForLoads(CRegistrationView& view)
    {
        PumpUiEvents(
            [&] {
                return !view.GetPaneA()->IsLoading() && !view.GetPaneB()->IsLoading() &&
                       !view.IsMorphRequested();
            },
            60000);
    }

    // Loads the named item through the tree's command (kLoadIntoA or kLoadIntoB) and waits for the load.
    void LoadInto(CRegistrationView& view, const std::string& name, int command)
    {
        Select(view, name);
        SendCommand(command);
        WaitForLoads(view);
    }

    // Adds the model "tall" (AddTallOctahedron), opens the project and loads "skull" into pane A and "tall"
    // into pane B; the view, or null.
    CRegistrationView* OpenSkullAndTall()
    {
        AddTallOctahedron(m_path);
        CRegistrationView* view = HasFatalFailure() ? nullptr : Open();
        if (view != nullptr)
        {
            LoadInto(*view, "skull", kLoadIntoA);
            LoadInto(*view, "tall", kLoadIntoB);
        }
        return view;
    }

    // Moves the morph slider as a drag of its thumb does: the control's position, then its event.
    static void MoveSlider(CRegistrationView& view, int position)
    {
        wxSlider* slider = view.GetMorphSlider();
        slider->SetValue(position);
        wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
        event.SetInt(position);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }

    // File > Export > "Red and Blue Surfaces..." answered No (one file per surface), the red and then the
    // blue surface written to the two paths as their file dialogs are filled in. The number of file
    // dialogs shown.
    int ExportRedAndBlueSurfaces(const std::vector<std::string>& paths)
    {
        std::size_t next = 0;
        CAnswerModal files(wxID_OK,
                           [&](wxDialog& dialog)
                           {
                               auto* chooser = wxDynamicCast(&dialog, wxFileDialog);
                               ASSERT_NE(nullptr, chooser);
                               ASSERT_LT(next, paths.size());
                               chooser->SetPath(wxString::FromUTF8(paths[next++]));
                           });
        m_reporter.ScriptAnswer(Platform::MessageAnswer::No);
        SendCommand(CRegistrationView::kExportSurfaces);
        return files.Seen();
    }

    // Edit > Correspondences... shown beside the project window, so that clicks land on it; the dialog, or
    // null.
    CCorrespondenceDialog* ShowCorrespondenceDialog(CRegistrationView& view)
    {
        SendCommand(CRegistrationView::kCorrespondences);
        CCorrespondenceDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<CCorrespondenceDialog*>(window))
                dialog = found;
        if (dialog != nullptr)
        {
            dialog->Move(view.GetFrame()->GetScreenRect().GetRight() - dialog->GetSize().x, 0);
            dialog->Raise();
            PumpUiEvents([dialog] { return dialog->IsShownOnScreen(); }, 2000);
            PumpUiEvents([] { return false; }, 200);
        }
        return dialog;
    }

    // A click on the dialog's button as the user makes it, then what it queued (pane C's morph).
    static void ClickButton(wxWindow& dialog, int id)
    {
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_NE(nullptr, button) << id;
        ASSERT_TRUE(button->IsEnabled()) << "button " << id;
        ClickWindow(*button);
    }

    // File > Close chosen from the main frame's menu with the keyboard, as a user does it.
    void ChooseFileClose() { ChooseFromFileMenu(wxID_CLOSE); }

    // The File menu's entry `command` chosen with the keyboard, as a user does it. What the entry does
    // happens in the events pumped afterwards.
    void ChooseFromFileMenu(int command) { ChooseFromMenu('F', command); }

    // File > Import > Into project, chosen in the menu bar as a click chooses it (the toolkit's activate
    // signal), the file chooser answered with path and the overwrite question with Yes (look sees each
    // dialog first); then the wait for the import and the loads it started. The overwrite questions asked.
    int ImportByMenu(CRegistrationView& view, const std::string& path,
                     const std::function<void(wxDialog&)>& look = {})
    {
        constexpr int kImportIntoProject = 2099;
        int overwriteQuestions = 0;
        CAnswerModal answers(wxID_OK,
                             [&](wxDialog& dialog)
                             {
                                 ChooseInFileDialog(dialog, path);
                                 // OK stands for the question's Yes.
                                 if (dynamic_cast<COverwriteDialog*>(&dialog) != nullptr)
                                     ++overwriteQuestions;
                                 if (look)
                                     look(dialog);
                             });
        Tree(view).UnselectAll();
        // The menu bar the user sees: the project frame's own, else the main frame's.
        auto* frame = dynamic_cast<wxFrame*>(view.GetFrame());
        wxMenuBar& bar = frame != nullptr && frame->GetMenuBar() != nullptr
                             ? *frame->GetMenuBar()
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

    // Chooses the command from the main frame's menu with the keyboard, as a user does it: Alt and the
    // menu's letter, the arrow keys down to the item, Return. Each key waits for what it does: Alt and the
    // letter for the menu to open, Down for the next item's highlight.
    void ChooseFromMenu(char letter, int command)
    {
        wxFrame& frame = *m_app->GetMainFrame();
        int highlighted = wxID_NONE;
        int highlights = 0;
        bool opened = false;
        auto onHighlight = [&](wxMenuEvent& event)
        {
            highlighted = event.GetMenuId();
            ++highlights;
            event.Skip();
        };
        auto onOpen = [&](wxMenuEvent& event)
        {
            opened = true;
            event.Skip();
        };
        frame.Bind(wxEVT_MENU_HIGHLIGHT, onHighlight);
        frame.Bind(wxEVT_MENU_OPEN, onOpen);
        frame.Raise();
        PumpUiEvents([&frame] { return frame.IsActive(); }, 2000);
        // The keys go to the window under the pointer: a point of the frame no other window covers.
        wxUIActionSimulator keys;
        const wxRect area = frame.GetScreenRect();
        for (const wxPoint& point :
             {area.GetTopLeft() + wxPoint(8, 8), area.GetTopRight() + wxPoint(-8, 8),
              area.GetBottomLeft() + wxPoint(8, -8), area.GetBottomRight() - wxPoint(8, 8)})
        {
            bool covered = false;
            for (wxWindow* window : wxTopLevelWindows)
                covered = covered ||
                          (window != &frame && window->IsShown() && window->GetScreenRect().Contains(point));
            if (!covered)
            {
                keys.MouseMove(point);
                break;
            }
        }
        PumpUiEvents([] { return false; }, 100);
        keys.KeyDown(letter, wxMOD_ALT);
        keys.KeyUp(letter, wxMOD_ALT);
        PumpUiEvents([&] { return opened; }, 5000);
        EXPECT_TRUE(opened) << "Alt+" << letter << " opened no menu";
        for (int step = 0; step < 30 && highlighted != command; ++step)
        {
            const int before = highlights;
            keys.KeyDown(WXK_DOWN);
            keys.KeyUp(WXK_DOWN);
            PumpUiEvents([&] { return highlights != before; }, 5000);
        }
        frame.Unbind(wxEVT_MENU_HIGHLIGHT, onHighlight);
        frame.Unbind(wxEVT_MENU_OPEN, onOpen);
        ASSERT_EQ(command, highlighted) << "the menu item was not reached";
        keys.Char(WXK_RETURN);
        PumpUiEvents([] { return false; }, 300);
    }

    // The documents open in the program.
    std::size_t OpenDocuments() const { return m_app->GetDocManager()->GetDocuments().GetCount(); }

    std::string m_path;
};

// The first landmarks corners of each specimen as single points, paired with B's of the same index.
inline void PairOctahedra(CRegistrationDocument& document, int landmarks)
{
    for (CMeshBlend::CMeshData* specimen : {&document.GetMeshDataA(), &document.GetMeshDataB()})
    {
        CLandmarkData& data = specimen->GetLandmarks();
        data.Clear();
        // Stored correspondences keep the model name as their first name.
        data.SetModelName(specimen->GetName());
        for (int i = 0; i < landmarks; ++i)
        {
            CLandmarkPoint point;
            point.position = specimen->GetMesh().GetVertex(i);
            data.AddSinglePoint(data.FindOrAddPoint(point, -1));
        }
    }
    CLandmarkData& a = document.GetMeshDataA().GetLandmarks();
    a.SelectCorrespondence("tall");
    for (int i = 0; i < landmarks; ++i)
        a.GetActiveCorrespondence()->SetSinglePointPair(i, i);
}

inline float Distance(const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>& q)
{
    const auto d = p - q;
    return std::sqrt(d.Dot(d));
}
} // namespace
