/*
 * Shows the document's mesh loader in an OpenGL view and manages the tree dialog whose window
 * fills that loader. The dialog is made on first use and given the document's storage and loader.
 * Menu handlers change switches in its tree window, and tree events arriving at the drawing window
 * cause redraws, stop the spin or update the document's extent. Drawing and loading share the
 * loader, so a frame is drawn only when the loader is ready and its lock is free. Closing stops
 * the workers before the window goes.
 */
#include "trees/ui/CTreeFileView.h"

#include "trees/CMeshLoadingInterface.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/CTreeFileDocument.h"
#include "trees/gl/CMeshLoader.h"
#include "trees/ui/TreeWindowEvents.h"

#include "toolbox/CCrossMutex.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/gl/CMorphVertexProgram.h"
#include "toolbox/gl/InstallMeshRenderer.h"
#include "toolbox/gl/SetMaterial.h"

#include <wx/filename.h>
#include <wx/weakref.h>

#include <GL/gl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CTreeFileView, OpenGL::COpenGLView);

namespace
{

// After the title, each line holds a name, its initial state and the number that stands for it in
// the value set given to the render callback. The constants below must agree with those numbers:
// "Wire|off|1" is kWire.
constexpr const char* kMeshOption =
    "Mesh\nSurface|on|3\nWire|off|1\nTransparent|off|6\nColor|on|7\nLandmark Points|off|8";
constexpr int kWire = 1;
constexpr int kSurface = 3;
constexpr int kTransparent = 6;
constexpr int kColor = 7;

// The tree view shows no progress strip (its work runs in the tree dialog): after each layout of the
// panel the strip's controls are hidden and the drawing window takes the whole panel.
void HideProgressStripOf(wxWindow* panel, wxWindow* window)
{
    if (panel == nullptr || window == nullptr)
        return;
    // Weak references, because the function is also queued with CallAfter and may run once either
    // window has been destroyed; it then does nothing.
    const auto hide = [panel = wxWeakRef<wxWindow>(panel), window = wxWeakRef<wxWindow>(window)]
    {
        if (!panel || !window)
            return;
        for (wxWindow* child : panel->GetChildren())
        {
            if (child != window.get())
                child->Hide();
        }
        window->SetSize(panel->GetClientSize());
    };
    // The strip is hidden in a deferred call, after the panel's own layout has handled the size
    // event. Done directly in the handler, the layout would run afterwards and could place the
    // window anew.
    panel->Bind(wxEVT_SIZE,
                [panel, hide](wxSizeEvent& event)
                {
                    event.Skip();
                    panel->CallAfter(hide);
                });
    // Applied once now as well, so that the result does not depend on a later size event.
    hide();
}

} // namespace

CTreeFileView::CTreeFileView()
{
    InstallMeshRenderer();
}

CTreeFileView::~CTreeFileView()
{
    // Covers a view deleted without a successful OnClose. After one the reference is null and
    // nothing is left to stop.
    if (m_dialog != nullptr)
        m_dialog->GetTreeWindow().StopAndJoin();
}

CTreeFileDocument* CTreeFileView::GetTreeDocument() const
{
    // Null without a document or with one of another class, so callers test the result.
    return dynamic_cast<CTreeFileDocument*>(GetDocument());
}

bool CTreeFileView::OnCreate(wxDocument* document, long flags)
{
    if (!COpenGLView::OnCreate(document, flags))
        return false;
    // The preview morphs on the graphics card; a context that cannot be bound yet compiles at its first
    // binding.
    GetContext().LoadCgSourceResource(CMorphVertexProgram::kResourceId);
    // SetupCg runs only with the context bound; the release below is made in both cases.
    if (GetContext().MakeCurrent())
        GetContext().SetupCg();
    GetContext().ReleaseCurrent();
    BindCommands();
    HideProgressStripOf(GetViewPanel(), GetViewWindow());
    return true;
}

bool CTreeFileView::OnClose(bool deleteWindow)
{
    // Comes before the base close, so that no worker is still filling the loader while the window
    // is being taken down.
    if (m_dialog != nullptr)
        m_dialog->GetTreeWindow().StopAndJoin();
    if (!COpenGLView::OnClose(deleteWindow))
        return false;
    // Tested again because the dialog is a child of the view's window, and the weak reference
    // empties itself if the base close destroyed it.
    if (m_dialog != nullptr)
    {
        m_dialog->Destroy();
        // wx may put off deleting a dialog until idle time; clearing the reference makes the view
        // treat it as gone at once.
        m_dialog = nullptr;
    }
    return true;
}

// The commands can be chosen before the dialog exists or after it has gone, so each handler that
// uses the dialog tests it first. Needs the window made by the base OnCreate for the tree events
// at the end.
void CTreeFileView::BindCommands()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ToggleTreeDialog(); }, kEvolutionaryTreeId);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e)
        {
            e.Enable(true);
            // Follows visibility, not existence: a dialog that was made and then hidden is
            // unchecked.
            e.Check(m_dialog != nullptr && m_dialog->IsShown());
        },
        kEvolutionaryTreeId);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&)
        {
            if (m_dialog == nullptr)
                return;
            CEvolutionaryTreeWindow& window = m_dialog->GetTreeWindow();
            // The tree window holds the only state of the switch; it is read and inverted here,
            // and the update handler below reads the same value for the check mark.
            window.SetScaleAllModels(!window.IsScaleAllModels());
            GetViewWindow()->Refresh();
        },
        kScaleAllModelsId);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&)
        {
            if (m_dialog == nullptr)
                return;
            CEvolutionaryTreeWindow& window = m_dialog->GetTreeWindow();
            window.SetFrankfurtAlignment(!window.IsFrankfurtAlignment());
            GetViewWindow()->Refresh();
        },
        kFrankfurtAlignmentId);
    // Always offered (they switch the tree dialog's loader once it is made); checked while the switch is on.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e)
        {
            e.Enable(true);
            e.Check(m_dialog != nullptr && m_dialog->GetTreeWindow().IsScaleAllModels());
        },
        kScaleAllModelsId);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e)
        {
            e.Enable(true);
            e.Check(m_dialog != nullptr && m_dialog->GetTreeWindow().IsFrankfurtAlignment());
        },
        kFrankfurtAlignmentId);
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) {}, kProcrustesTreeId);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e)
        { e.Enable(m_dialog != nullptr && m_dialog->GetTreeWindow().HasTreeExtent()); },
        kProcrustesTreeId);
    // Keeps Save As greyed out, in step with the document's SaveAs, which just returns false.
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, wxID_SAVEAS);

    wxWindow* window = GetViewWindow();
    if (window == nullptr)
        return;
    // Update paints at once instead of waiting for the next paint event, so successive redraw
    // requests are not merged into one frame. The captured pointer cannot outlive its window, as
    // the handler is bound to that same window.
    window->Bind(EVT_TREE_REDRAW,
                 [window](wxCommandEvent&)
                 {
                     window->Refresh();
                     window->Update();
                 });
    window->Bind(EVT_TREE_NODE_CLICKED, [this](wxCommandEvent&) { StopSpin(); });
    window->Bind(EVT_TREE_EXTENT,
                 [this](wxCommandEvent&)
                 {
                     CTreeFileDocument* document = GetTreeDocument();
                     if (m_dialog == nullptr || document == nullptr)
                         return;
                     const std::array<float, 6>& e = m_dialog->GetTreeWindow().GetTreeExtent();
                     // The extent holds a lower and an upper bound per axis. One without size on
                     // some axis is not passed on: {0, 10, 0, 5, 2, 2} gives 10, 5 and 0, so the
                     // document keeps the extent it had.
                     if (e[1] - e[0] > 0 && e[3] - e[2] > 0 && e[5] - e[4] > 0)
                         document->SetExtent(e);
                     OpenGL::COpenGLContext& context = GetContext();
                     const wxSize size = GetViewWindow()->GetClientSize();
                     // Runs even if the extent was not taken. Each side is at least 1, since a
                     // client area can shrink to zero.
                     if (context.MakeCurrent())
                         context.Resize(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1));
                     context.ReleaseCurrent();
                     GetViewWindow()->Refresh();
                 });
}

void CTreeFileView::ToggleTreeDialog()
{
    // Hiding keeps the dialog and what it has loaded, so showing it again does not start the
    // loading anew.
    if (m_dialog != nullptr && m_dialog->IsShown())
        m_dialog->Hide();
    else
        ShowTreeDialog();
}

void CTreeFileView::ShowTreeDialog()
{
    CTreeFileDocument* document = GetTreeDocument();
    if (document == nullptr)
        return;
    if (m_dialog == nullptr)
    {
        m_dialog = new CEvolutionaryTreeDialog(GetViewWindow());
        m_dialog->SetTreeName(wxFileName(document->GetFilename()).GetFullName().utf8_string());
        // The document keeps ownership of storage and loader, which is why the workers have to be
        // joined before it goes. The storage is null for a new document, which makes only a
        // loader.
        m_dialog->StartLoading(GetViewWindow(), document->GetTreeStorage(), document->GetMeshLoader());
    }
    m_dialog->Show();
}

void CTreeFileView::RegisterRenderOptions()
{
    COpenGLView::RegisterRenderOptions();
    // The callback captures nothing and gets its view as an argument; the cast holds because this
    // class registers it. Document and dialog are looked up at each drawing, as the dialog can
    // come and go between frames.
    AddRenderOption(
        kMeshOption,
        [](CQuorlCommonView& view, const std::set<int>& values)
        {
            auto& self = static_cast<CTreeFileView&>(view);
            if (CTreeFileDocument* document = self.GetTreeDocument())
                OnRenderMesh(document->GetMeshLoader(), self.m_dialog.get(), values,
                             &self.GetContext().GetMorphProgram());
        },
        false, true, 0);
    SetRenderOptionState(m_boundingBoxOption, false);
    SetRenderOptionState(m_axesOption, false);
}

void CTreeFileView::OnRenderMesh(CMeshLoadingInterface* loader, const CEvolutionaryTreeDialog* dialog,
                                 const std::set<int>& values, const CMorphVertexProgram* program)
{
    // The cast is needed only because GetTreeWindow is not const; the dialog is just queried.
    if (dialog != nullptr && const_cast<CEvolutionaryTreeDialog*>(dialog)->GetTreeWindow().IsLoaderBusy())
        return;
    // Surface governs the whole mesh: with it off, Wire alone draws nothing.
    if (loader == nullptr || !loader->IsReady() || values.count(kSurface) == 0)
        return;
    CCrossMutex& lock = loader->GetLock();
    if (!lock.Lock("CTreeFileView::OnRenderMesh", true))
        return;
    // From here on every path must reach Unlock at the end; an early return would keep the loader
    // locked.
    CMesh* mesh = loader->GetMesh();
    if (mesh->GetTriangleCount() > 0)
    {
        // Pending changes are brought in while the lock is held and before anything is drawn.
        if (mesh->GetUpdateFlags() != 0)
            mesh->Update(CProgressManager());
        const bool transparent = values.count(kTransparent) > 0;
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, values.count(kWire) > 0 ? GL_LINE : GL_FILL);
        glEnable(GL_BLEND);
        SetMaterial(1.0f, 128.0f / 255.0f, 64.0f / 255.0f, transparent ? 0.7f : 1.0f, 0.2f, 50.0f);
        if (auto* preview = dynamic_cast<CMeshLoader*>(loader))
        {
            // Source and target shape blended by the morph program, or by the same arithmetic on the CPU.
            CCgMesh& cgMesh = preview->GetCgMesh();
            // The program belongs to one view's context while the loader belongs to the document,
            // so it is set for this drawing only and taken out again afterwards.
            cgMesh.SetVertexProgram(program != nullptr && program->IsValid() ? program : nullptr);
            cgMesh.Render(std::set<int>(), transparent, values.count(kColor) > 0, false, 0, 0);
            cgMesh.SetVertexProgram(nullptr);
        }
        else
            mesh->Render(std::set<int>(), transparent, values.count(kColor) > 0, false, 0, 0);
    }
    lock.Unlock();
}
