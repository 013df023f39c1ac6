#pragma once

#include "views/COpenGLView.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"

#include <wx/weakref.h>

#include <set>

class CMeshLoadingInterface;
class CMorphVertexProgram;
class CTreeFileDocument;

// The OpenGL view of a tree document: it draws the mesh loader's current shape and opens the evolutionary
// tree dialog ("Evolutionary Tree..."), whose tree window fills the loader and has the view redraw. Its
// Tree menu switches scaling and base-plane alignment of the shown shapes.
class CTreeFileView : public OpenGL::COpenGLView
{
public:
    static constexpr int kEvolutionaryTreeId = 2071;
    static constexpr int kFrankfurtAlignmentId = 2083;
    static constexpr int kScaleAllModelsId = 2084;
    static constexpr int kProcrustesTreeId = 2118;

    CTreeFileView();
    ~CTreeFileView() override;

    bool OnCreate(wxDocument* document, long flags) override;
    // Stops the tree window's playback and joins its workers before the view (and the loader) go.
    bool OnClose(bool deleteWindow) override;
    // The base options, then "Mesh" (Surface, Wire, Transparent, Color, Landmark Points); the bounding box
    // and the axes start hidden.
    void RegisterRenderOptions() override;

    // Draws the loader's current shape under its lock (try only: a frame it cannot take is skipped): the
    // preview's two shapes blended by the morph program (the view's, when valid; else the same blend on the
    // CPU), the accurate loader's mesh as it is. Nothing while the tree loader is busy or the mesh loader is
    // not ready. Needs the view's context current.
    static void OnRenderMesh(CMeshLoadingInterface* loader, const CEvolutionaryTreeDialog* dialog,
                             const std::set<int>& values, const CMorphVertexProgram* program);

    CEvolutionaryTreeDialog* GetTreeDialog() const { return m_dialog.get(); }
    // Shows the tree dialog (made and started on first use) or hides it.
    void ToggleTreeDialog();
    // Shows the tree dialog, made and started on first use; the view of a file just opened calls it, so
    // that the tree can be seen and edited at once.
    void ShowTreeDialog();

private:
    CTreeFileDocument* GetTreeDocument() const;
    void BindCommands();

    // Made on first use as a child of the view's window, which may take it along first.
    wxWeakRef<CEvolutionaryTreeDialog> m_dialog;

    wxDECLARE_DYNAMIC_CLASS(CTreeFileView);
};
