#pragma once

#include "trees/CEvolutionaryTree.h"
#include "trees/CLoaderSettings.h"
#include "trees/CTreeDrawRequest.h"
#include "trees/CTreeLoaderOwner.h"
#include "trees/CTreeLoadingInterface.h"
#include "trees/TreeComparison.h"

#include <wx/window.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <string>

class CMeshLoadingInterface;
class CRGBImage;
namespace CMeshBlend
{
class CTreeInterface;
}

// The child window that shows an evolutionary tree on its time axis and moves the morph along its edges.
// It owns the tree being edited, a display copy whose branch lengths follow the shape change, and the tree
// loader that draws the tree and loads the shape under the cursor on workers. A click or drag outside
// modify mode moves the cursor; in modify mode a click picks a node. The space bar plays the morph back
// and forth. Its parent hears of it through the events of TreeWindowEvents.h.
class CEvolutionaryTreeWindow : public wxWindow, public CTreeLoaderOwner
{
public:
    static constexpr float kAnimationStep = 0.025f;
    static constexpr int kPreviewPeriodMs = 3;
    static constexpr int kAccuratePeriodMs = 200;

    CEvolutionaryTreeWindow(wxWindow* parent, wxWindowID id);
    // Stops playback and joins the loader's workers first.
    ~CEvolutionaryTreeWindow() override;

    // Reads the stored tree (null: an empty tree) into the edited and the display tree and makes a new tree
    // loader, a preview or an accurate one (its bounds marked dirty); playback stops, the old loader's
    // workers are joined, the comparison is cleared. The extent stays.
    void SetTreeStorage(const CMeshBlend::CTreeInterface* storage, bool preview);
    // The same with a given loader.
    void SetTreeStorage(const CMeshBlend::CTreeInterface* storage,
                        std::unique_ptr<CTreeLoadingInterface> loader);
    // What the last SetTreeStorage read says to the user of the tree named `what` (ReadStoredTree,
    // ::DescribeTreeRead): empty when the tree was read whole or there was no storage.
    std::string DescribeTreeRead(const std::string& what) const;
    // Marks the loader attached (edges get their blobs, the cursor moves the morph) and gives it the storage
    // and the mesh loader it fills (borrowed; the owner calls StopAndJoin before deleting it).
    void AttachLoader(bool attached, CMeshLoadingInterface* meshLoader = nullptr);
    // Stops playback and waits for every loader worker; owners call it before they delete or replace the
    // mesh loader the workers fill.
    void StopAndJoin();

    CEvolutionaryTree& GetTree() { return m_tree; }
    // The edited tree changed (or its blobs): the display tree becomes a copy of it again, its branches
    // scaled anew by the next drawing, so that every node the user edits is drawn and chosen by its id.
    void TreeEdited();
    // The display tree while branch lengths follow the shape change, else the edited tree.
    const CEvolutionaryTree& GetDisplayedTree() const;
    CTreeLoadingInterface* GetLoader() const { return m_loader.get(); }
    CMeshBlend::CTreeInterface* GetStorage() const { return m_storage.get(); }

    bool HitTestEdge(int x, int y, int& edge, float& position) const;
    // The node whose box or label holds the point, the one drawn last (on top) first; -1 for none.
    int HitTestNode(int x, int y) const;
    void SetCurrentNode(int id);
    int GetCurrentNode() const { return m_currentNode; }
    void SetModifyMode(bool on);
    bool IsModifyMode() const { return m_modifyMode; }
    void SetUseProcrustesDistance(bool on);
    bool IsUseProcrustesDistance() const { return m_useProcrustes; }

    void StartAnimation();
    void StopAnimation();
    bool IsAnimating() const { return m_animating; }
    // One playback step: the cursor moves by 0.025 and turns at the ends; the shape is loaded. False when
    // the loader's lock was held (the step is skipped).
    bool AdvanceAnimation();

    // Loader settings and the tree extent the owners read.
    void SetScaleAllModels(bool on);
    void SetFrankfurtAlignment(bool on);
    bool IsScaleAllModels() const;
    bool IsFrankfurtAlignment() const;
    bool IsLoaderBusy() const;
    bool IsLoaderAttached() const { return m_loaderAttached; }
    void SetTreeExtent(const std::array<float, 6>& extent);
    const std::array<float, 6>& GetTreeExtent() const { return m_extent; }
    bool HasTreeExtent() const { return m_extentSet; }

    // Size factor of the drawing: (client width / 8) over the width of "Hello" at 12 points, in [0.25, 10].
    float GetScale() const;
    // The comparison colours shown on the edges (empty: none).
    void SetComparison(const CComparisonEntries& entries);
    const CComparisonEntries& GetComparison() const { return m_comparison; }

    // A worker finished a shape: the repaint is posted and dropped once the window is gone.
    void NotifyRedraw() override;
    // Reference frame = the tree extent once known; switches = the tree loader's.
    CLoaderSettings* GetLoaderSettings() override { return &m_settings; }

    // Draws the tree into dc (any device) with the window's current state.
    void DrawInto(wxDC& dc, const wxSize& size, bool printing, int edge, float position);
    // The tree drawn off screen in the window's size for a cursor (as printed: no hover, no current node,
    // no comparison), bottom row first. False while the window has no size.
    bool RenderTreeImage(CRGBImage& image, int edge, float position);
    // Writes the whole animation (shape and picture per frame) to path; a message says why when it cannot.
    bool ExportCompositionBlob(const std::string& path);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnTimer(wxTimerEvent& event);
    void UpdateExtent();
    void SendToParent(const wxEventType& type, int value);
    // Moves the cursor to (edge, position) under the held lock and loads; the old cursor comes back when
    // nothing can be loaded.
    void MoveCursor(class CTreeHandlerLock& lock, int edge, float position, bool restoreOnFailure);
    // A cursor move that came while a load held the lock: kept (the latest only) and made when that load
    // has ended, so the shape shown ends where the user left the cursor.
    void KeepPendingMove(int edge, float position);
    void MakePendingMove();

    std::unique_ptr<CMeshBlend::CTreeInterface> m_storage;
    CEvolutionaryTree m_tree;
    // The outcome of reading the stored tree.
    bool m_treeRead = true;
    std::string m_readError;
    std::string m_readNote;
    CEvolutionaryTree m_displayTree;
    bool m_loaderAttached = false;
    bool m_useProcrustes = false;
    bool m_modifyMode = false;
    std::vector<CNodeHitBox> m_hitBoxes;
    int m_nodeUnderMouse = -1;
    int m_currentNode = -1;
    std::unique_ptr<CTreeLoadingInterface> m_loader;
    bool m_extentSet = false;
    std::array<float, 6> m_extent{};
    bool m_animating = false;
    bool m_forward = false;
    bool m_hasPendingMove = false;
    int m_pendingEdge = -1;
    float m_pendingPosition = 0;
    CComparisonEntries m_comparison;
    CLoaderSettings m_settings;
    wxTimer m_timer;
    // Posted redraws hold a weak reference: once the window is gone they do nothing.
    std::shared_ptr<CEvolutionaryTreeWindow*> m_alive;
};
