/*
 * Shows an evolutionary tree and turns clicks, drags, keys and timer ticks into cursor moves along
 * its edges. A handler that moves the cursor takes the loader's lock through CTreeHandlerLock,
 * sets the cursor and hands the lock over to LoadMesh. When a shape is finished, NotifyRedraw
 * posts a repaint, an event for the parent and any move that was kept while the lock was taken.
 * Painting also refreshes the hit boxes that node picking reads and the tree extent.
 * SetTreeStorage comes before AttachLoader, and StopAndJoin has to run before the loader, the
 * storage or the mesh loader goes.
 */
#include "trees/ui/CEvolutionaryTreeWindow.h"

#include "trees/EdgeBlobsComputed.h"

#include "trees/CTreeLoaderAccurate.h"
#include "trees/CTreeLoaderPreview.h"
#include "trees/DescribeSavedAnimation.h"
#include "trees/ReadStoredTree.h"
#include "trees/ExportTreeAnimation.h"
#include "trees/ui/ShowStatusWord.h"
#include "trees/ui/CWxTreePainter.h"
#include "trees/ui/TreeWindowEvents.h"

#include "platform/wx/FileDialogFolder.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"
#include "toolbox/CRGBImage.h"
#include "project/CTreeInterface.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/dcbuffer.h>

#include <algorithm>

// SendToParent sends these four. The selection event carries the chosen node's id (-1 for none) as
// its int; the other three carry 0.
wxDEFINE_EVENT(EVT_TREE_REDRAW, wxCommandEvent);
wxDEFINE_EVENT(EVT_TREE_EXTENT, wxCommandEvent);
wxDEFINE_EVENT(EVT_TREE_NODE_CLICKED, wxCommandEvent);
wxDEFINE_EVENT(EVT_TREE_SELECTION_CHANGED, wxCommandEvent);

namespace
{
// The id ties m_timer to OnTimer: the constructor gives it to both the timer and the Bind call,
// and ticks would not arrive if the two differed.
constexpr int kAnimationTimer = 10000;
} // namespace

// Holds the loader's lock taken by a handler until the load released it, or releases it on leaving.
class CTreeHandlerLock
{
public:
    // Asks for the lock once and keeps the answer, so callers test IsHeld before they touch the
    // cursor. The owner text names the handler that asked.
    CTreeHandlerLock(CTreeLoadingInterface& loader, const char* owner)
        : m_loader(loader), m_held(loader.GetLock().Lock(owner, true))
    {
    }
    ~CTreeHandlerLock()
    {
        // A lock that was not obtained belongs to somebody else, and one handed over belongs to
        // the load; unlocking in either case would release it under its holder.
        if (m_held && !m_handedOver)
            m_loader.GetLock().Unlock();
    }
    // Two copies would each unlock the same lock on leaving.
    CTreeHandlerLock(const CTreeHandlerLock&) = delete;
    CTreeHandlerLock& operator=(const CTreeHandlerLock&) = delete;
    bool IsHeld() const { return m_held; }
    // A load took the lock over: it releases it (its worker, or the load itself).
    void HandOver() { m_handedOver = true; }

private:
    CTreeLoadingInterface& m_loader;
    bool m_held;
    bool m_handedOver = false;
};

// wxWANTS_CHARS lets the window get keys that a dialog would otherwise use for navigation. The
// full repaint on resize is needed because the drawing's scale follows the client width.
CEvolutionaryTreeWindow::CEvolutionaryTreeWindow(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE,
               "Tree"),
      m_timer(this, kAnimationTimer), m_alive(std::make_shared<CEvolutionaryTreeWindow*>(this))
{
    m_tree.Clear();
    m_displayTree.Clear();
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CEvolutionaryTreeWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CEvolutionaryTreeWindow::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CEvolutionaryTreeWindow::OnMotion, this);
    Bind(wxEVT_KEY_DOWN, &CEvolutionaryTreeWindow::OnKeyDown, this);
    // Gaining and losing focus share one handler, since the drawing shows whether the window has
    // the focus.
    Bind(wxEVT_SET_FOCUS, &CEvolutionaryTreeWindow::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CEvolutionaryTreeWindow::OnFocus, this);
    Bind(wxEVT_TIMER, &CEvolutionaryTreeWindow::OnTimer, this, kAnimationTimer);
}

CEvolutionaryTreeWindow::~CEvolutionaryTreeWindow()
{
    // No worker runs after the join, so none copies the token while it goes.
    StopAndJoin();
    m_alive.reset();
    // The settings were lent a plain pointer to the loader, so they let go of it before the loader
    // is destroyed.
    m_settings.SetTreeLoader(nullptr);
    m_comparison.clear();
    if (m_loader != nullptr)
        m_loader->FreeBlobData();
    // The loader goes before the storage, because AttachLoader gave it a plain pointer to that
    // storage.
    m_loader.reset();
    m_storage.reset();
}

void CEvolutionaryTreeWindow::StopAndJoin()
{
    StopAnimation();
    // A redraw already posted would otherwise run MakePendingMove after the join and start a new
    // load.
    m_hasPendingMove = false;
    if (m_loader != nullptr)
        m_loader->JoinWorkers();
}

void CEvolutionaryTreeWindow::SetTreeStorage(const CMeshBlend::CTreeInterface* storage, bool preview)
{
    if (preview)
        SetTreeStorage(storage, std::make_unique<CTreeLoaderPreview>());
    else
        SetTreeStorage(storage, std::make_unique<CTreeLoaderAccurate>());
}

void CEvolutionaryTreeWindow::SetTreeStorage(const CMeshBlend::CTreeInterface* storage,
                                             std::unique_ptr<CTreeLoadingInterface> loader)
{
    // Workers of the old loader must have ended before the trees, the storage and the loader they
    // use are replaced.
    StopAndJoin();
    // The window owns a clone, so the caller keeps its own object. With null storage the tree
    // stays empty and m_treeRead stays true, so there is nothing to report.
    m_storage = storage != nullptr ? storage->Clone() : nullptr;
    m_tree.Clear();
    m_treeRead = true;
    m_readError.clear();
    m_readNote.clear();
    if (m_storage != nullptr)
        m_treeRead = ReadStoredTree(*m_storage, m_tree, m_readError, m_readNote);
    m_displayTree = m_tree;
    Refresh();
    if (m_loader != nullptr)
        m_loader->FreeBlobData();
    m_loader = std::move(loader);
    m_settings.SetTreeLoader(m_loader.get());
    if (m_loader != nullptr)
    {
        m_loader->SetBoundsDirty();
        // The switches are taken from the new loader; what was set on the previous one does not
        // carry over.
        m_settings.SetScaleAllModels(m_loader->IsScaleAllModels());
        m_settings.SetFrankfurtAlignment(m_loader->IsFrankfurtAlignment());
    }
    m_comparison.clear();
}

// Call this again after each SetTreeStorage: the loader and the storage clone are both new then,
// and the new loader has been given neither the storage nor a mesh loader.
void CEvolutionaryTreeWindow::AttachLoader(bool attached, CMeshLoadingInterface* meshLoader)
{
    m_loaderAttached = attached;
    if (m_loader != nullptr)
        m_loader->Attach(this, meshLoader, m_storage.get());
}

void CEvolutionaryTreeWindow::TreeEdited()
{
    m_displayTree = m_tree;
    if (m_loader != nullptr)
        m_loader->SetBoundsDirty();
    Refresh();
}

std::string CEvolutionaryTreeWindow::DescribeTreeRead(const std::string& what) const
{
    return ::DescribeTreeRead(what, m_treeRead, m_readError, m_readNote);
}

const CEvolutionaryTree& CEvolutionaryTreeWindow::GetDisplayedTree() const
{
    return m_useProcrustes ? m_displayTree : m_tree;
}

bool CEvolutionaryTreeWindow::HitTestEdge(int x, int y, int& edge, float& position) const
{
    return m_loader != nullptr && m_loader->HitTestEdge(float(x), float(y), edge, position);
}

int CEvolutionaryTreeWindow::HitTestNode(int x, int y) const
{
    // The box drawn last lies on top: a click takes the node the user sees there.
    for (auto box = m_hitBoxes.rbegin(); box != m_hitBoxes.rend(); ++box)
        if (box->rect.Contains(x, y))
            return box->id;
    return -1;
}

// Sends the event even when id is already the current node; OnLeftDown compares first to avoid
// that. An id of -1 clears the choice.
void CEvolutionaryTreeWindow::SetCurrentNode(int id)
{
    m_currentNode = id;
    Refresh();
    SendToParent(EVT_TREE_SELECTION_CHANGED, id);
}

void CEvolutionaryTreeWindow::SetModifyMode(bool on)
{
    m_modifyMode = on;
    Refresh();
}

void CEvolutionaryTreeWindow::SetUseProcrustesDistance(bool on)
{
    m_useProcrustes = on;
    Refresh();
}

void CEvolutionaryTreeWindow::SetComparison(const CComparisonEntries& entries)
{
    m_comparison = entries;
    Refresh();
}

// ProcessEvent is synchronous: the parent's handler has finished before this returns. Callers that
// hold the loader's lock, as OnLeftDown does, still hold it while that handler runs.
void CEvolutionaryTreeWindow::SendToParent(const wxEventType& type, int value)
{
    if (GetParent() == nullptr)
        return;
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    GetParent()->GetEventHandler()->ProcessEvent(event);
}

void CEvolutionaryTreeWindow::NotifyRedraw()
{
    // The posted call takes a weak copy of the token instead of the window pointer. The token does
    // not keep the window alive; the check works because the destructor resets it on the same UI
    // thread that runs the call.
    std::weak_ptr<CEvolutionaryTreeWindow*> alive = m_alive;
    Platform::PostToUiThread(
        [alive]()
        {
            const std::shared_ptr<CEvolutionaryTreeWindow*> window = alive.lock();
            if (window == nullptr)
                return;
            (*window)->Refresh();
            (*window)->SendToParent(EVT_TREE_REDRAW, 0);
            (*window)->MakePendingMove();
        });
}

// For example, a client width of 800 and a text width of 40 give 100 / 40 = 2.5. The division by 8
// is in integers, so 807 gives the same. A window without width yields 0, raised to 0.25, and the
// text width counts as at least 1 to avoid dividing by zero.
float CEvolutionaryTreeWindow::GetScale() const
{
    wxClientDC dc(const_cast<CEvolutionaryTreeWindow*>(this));
    dc.SetFont(CWxTreePainter::MakeFont(120));
    const int textWidth = std::max(1, dc.GetTextExtent("Hello").GetWidth());
    const float scale = float(GetClientSize().GetWidth() / 8) / float(textWidth);
    return std::clamp(scale, 0.25f, 10.0f);
}

void CEvolutionaryTreeWindow::DrawInto(wxDC& dc, const wxSize& size, bool printing, int edge, float position)
{
    CWxTreePainter painter(dc);
    if (m_loader == nullptr)
    {
        painter.FillRect(CTreeRect{0, 0, size.GetWidth(), size.GetHeight()}, CTreeRgb{255, 255, 255});
        return;
    }
    CTreeDrawRequest request;
    request.bounds = CTreeRect{0, 0, size.GetWidth(), size.GetHeight()};
    request.printing = printing;
    request.currentEdge = edge;
    request.position = position;
    request.tree = &GetDisplayedTree();
    request.scale = GetScale();
    request.focused = !printing && HasFocus();
    request.addBlobs = m_loaderAttached;
    // A printed drawing puts its boxes into this throwaway list, so the boxes of the screen, which
    // HitTestNode reads, stay as they are. It must live until DrawTree returns, because the
    // request holds only its address.
    std::vector<CNodeHitBox> printed;
    request.hitBoxes = printing ? &printed : &m_hitBoxes;
    request.nodeUnderMouse = printing ? -1 : m_nodeUnderMouse;
    request.currentNode = printing ? -1 : m_currentNode;
    request.comparison = !printing && !m_comparison.empty() ? &m_comparison : nullptr;
    m_loader->DrawTree(painter, request);
}

void CEvolutionaryTreeWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Boxes of the previous paint would otherwise pile up and let clicks find nodes where they no
    // longer are.
    m_hitBoxes.clear();
    const int edge = m_loader != nullptr ? m_loader->GetCurrentEdge() : -1;
    const float position = m_loader != nullptr ? m_loader->GetPosition() : 0;
    DrawInto(dc, GetClientSize(), false, edge, position);
    UpdateExtent();
}

// Measures the display copy even when the edited tree is the one drawn. The parent gets
// EVT_TREE_EXTENT only when this call sets the extent for the first time; later changes are stored
// without an event, and an owner that called SetTreeExtent earlier gets none.
void CEvolutionaryTreeWindow::UpdateExtent()
{
    if (m_loader == nullptr)
        return;
    const bool wasSet = m_extentSet;
    std::array<float, 6> extent{};
    if (m_loader->DetermineTreeBounds(&m_displayTree, extent))
        SetTreeExtent(extent);
    if (!wasSet && m_extentSet)
        SendToParent(EVT_TREE_EXTENT, 0);
}

// The caller must hold the lock and have a loader. After HandOver the guard no longer unlocks,
// whether or not the load succeeds. A click asks for the old cursor back on failure; a drag leaves
// the cursor where the mouse is.
void CEvolutionaryTreeWindow::MoveCursor(CTreeHandlerLock& lock, int edge, float position,
                                         bool restoreOnFailure)
{
    const int oldEdge = m_loader->GetCurrentEdge();
    const float oldPosition = m_loader->GetPosition();
    m_loader->SetCursor(edge, position);
    lock.HandOver();
    if (!m_loader->LoadMesh(true, true) && restoreOnFailure)
        m_loader->SetCursor(oldEdge, oldPosition);
}

void CEvolutionaryTreeWindow::KeepPendingMove(int edge, float position)
{
    m_hasPendingMove = true;
    m_pendingEdge = edge;
    m_pendingPosition = position;
}

// Runs after each posted redraw. If another load has the lock again, the move stays kept and the
// next redraw tries once more.
void CEvolutionaryTreeWindow::MakePendingMove()
{
    if (!m_hasPendingMove || m_loader == nullptr || !m_loaderAttached)
        return;
    CTreeHandlerLock lock(*m_loader, "CEvolutionaryTreeWindow::OnMouseMove");
    if (!lock.IsHeld())
        return;
    m_hasPendingMove = false;
    // The tree may have changed since the move was kept, so its edge is checked again. If it no
    // longer exists, the move is dropped and the guard releases the lock.
    if (m_pendingEdge >= 0 && m_pendingEdge < m_loader->GetEdgeCount())
        MoveCursor(lock, m_pendingEdge, m_pendingPosition, true);
    Refresh();
}

void CEvolutionaryTreeWindow::OnLeftDown(wxMouseEvent& event)
{
    if (m_loader == nullptr)
        return;
    if (!HasFocus())
        SetFocus();
    const wxPoint p = event.GetPosition();
    if (m_modifyMode)
    {
        const int hit = HitTestNode(p.x, p.y);
        if (hit != m_currentNode)
            SetCurrentNode(hit);
    }
    else if (m_loaderAttached)
    {
        CTreeHandlerLock lock(*m_loader, "CEvolutionaryTreeWindow::OnLButtonDown");
        int edge = -1;
        float position = 0;
        const bool hit = HitTestEdge(p.x, p.y, edge, position);
        // Clicks near an end snap to the node there: 0.05 becomes 0 and 0.95 becomes 1, while 0.5
        // stays. Drags in OnMotion do not snap.
        position = position < 0.1f ? 0.0f : (position > 0.9f ? 1.0f : position);
        if (lock.IsHeld())
        {
            // Sent for a click on empty ground too, but not when the lock was refused.
            SendToParent(EVT_TREE_NODE_CLICKED, 0);
            // This click is newer than any kept move, which would otherwise override it at the
            // next redraw.
            m_hasPendingMove = false;
            if (hit)
                MoveCursor(lock, edge, position, true);
            Refresh();
        }
        else if (hit)
            KeepPendingMove(edge, position);
    }
    event.Skip();
}

// In modify mode this tracks the node under the mouse and repaints only when it changes. Otherwise
// a drag with the left button moves the cursor, and while a load is busy each new position
// replaces the kept one.
void CEvolutionaryTreeWindow::OnMotion(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    if (m_modifyMode)
    {
        const int hit = HitTestNode(p.x, p.y);
        if (hit != m_nodeUnderMouse)
        {
            m_nodeUnderMouse = hit;
            Refresh();
        }
    }
    else if (event.LeftIsDown() && m_loaderAttached && m_loader != nullptr)
    {
        CTreeHandlerLock lock(*m_loader, "CEvolutionaryTreeWindow::OnMouseMove");
        int edge = -1;
        float position = 0;
        if (HitTestEdge(p.x, p.y, edge, position))
        {
            if (lock.IsHeld())
            {
                m_hasPendingMove = false;
                MoveCursor(lock, edge, position, false);
                Refresh();
            }
            else
                KeepPendingMove(edge, position);
        }
    }
    event.Skip();
}

void CEvolutionaryTreeWindow::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_SPACE)
    {
        // Space toggles playback. Without storage the blob check is passed over and playback
        // starts anyway.
        if (m_animating)
            StopAnimation();
        else if (m_storage != nullptr && !HasEdgeBlobs(*m_storage, m_tree))
            // No edge has a shape to play: the user learns why nothing moves.
            ShowStatusWord(kComputeBlobNeeded);
        else
            StartAnimation();
    }
    else if (event.GetKeyCode() == 'M' && m_loader != nullptr)
    {
        // The file is the user's choice: nothing is written to a fixed place.
        wxFileDialog dialog(this, "Save animation", Platform::PathToWx(Platform::GetFileDialogFolder()),
                            "tree.blob", "Blob files (*.blob)|*.blob", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK)
        {
            Platform::RememberFileDialogFolder(Platform::GetChosenPath(dialog));
            ExportCompositionBlob(Platform::GetChosenPath(dialog));
        }
    }
    event.Skip();
}

bool CEvolutionaryTreeWindow::RenderTreeImage(CRGBImage& image, int edge, float position)
{
    const wxSize size = GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return false;
    // The inner scope ends the memory DC before the bitmap is converted, as wxWidgets needs the
    // bitmap released from the DC first.
    wxBitmap bitmap(size, 24);
    {
        wxMemoryDC dc(bitmap);
        DrawInto(dc, size, true, edge, position);
    }
    const wxImage picture = bitmap.ConvertToImage();
    if (!image.Create(size.GetWidth(), size.GetHeight(), "Created by Tessorel"))
        return false;
    const std::size_t row = static_cast<std::size_t>(size.GetWidth()) * 3;
    const unsigned char* source = picture.GetData();
    std::span<std::uint8_t> target = image.GetPixels();
    // wxImage stores the top row first and the target wants the bottom row first, so rows are
    // copied in reverse: with a height of 3, target row 0 takes source row 2 and row 2 takes row
    // 0. Each row is width * 3 bytes.
    for (int y = 0; y < size.GetHeight(); ++y)
        std::copy_n(source + row * static_cast<std::size_t>(size.GetHeight() - 1 - y), row,
                    target.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    return true;
}

bool CEvolutionaryTreeWindow::ExportCompositionBlob(const std::string& path)
{
    if (m_loader == nullptr)
        return false;
    // The export drives the loader itself, so playback and workers must be finished first.
    // Playback is not resumed afterwards.
    StopAndJoin();
    std::string error;
    wxBusyCursor busy;
    const bool done = ExportTreeAnimation(
        *m_loader, GetDisplayedTree(), path, m_extent,
        [this](const CTreeLoadingInterface::CFrame& frame, CRGBImage& image)
        { return RenderTreeImage(image, frame.edge, frame.t); },
        error);
    if (done)
        ShowStatusWord(DescribeSavedAnimation(path));
    else
    {
        ShowStatusWord("The animation was not saved.");
        Platform::ShowMessage(error);
    }
    Refresh();
    return done;
}

void CEvolutionaryTreeWindow::OnFocus(wxFocusEvent& event)
{
    Refresh();
    event.Skip();
}

void CEvolutionaryTreeWindow::StartAnimation()
{
    if (m_animating)
        return;
    m_animating = true;
    // The period is chosen once, at the start, from the kind of loader in use. SetTreeStorage
    // stops playback, so a different loader gets its own period at the next start.
    m_timer.Start(m_loader != nullptr && m_loader->IsPreview() ? kPreviewPeriodMs : kAccuratePeriodMs);
}

void CEvolutionaryTreeWindow::StopAnimation()
{
    if (!m_animating)
        return;
    m_timer.Stop();
    m_animating = false;
}

// The position is read from the loader each time, so a click during playback continues from the
// clicked place and a skipped step loses nothing. At 0.025 a step, one way along an edge takes
// about 40 steps, roughly 8 seconds at 200 ms.
bool CEvolutionaryTreeWindow::AdvanceAnimation()
{
    if (m_loader == nullptr)
        return false;
    CTreeHandlerLock lock(*m_loader, "CEvolutionaryTreeWindow::OnTimer");
    if (!lock.IsHeld())
        return false;
    float position = m_loader->GetPosition() + (m_forward ? kAnimationStep : -kAnimationStep);
    // Overshoot is cut to the end and the direction turns: 0.99 going forward gives 1.015, which
    // becomes 1, and the next step goes to 0.975. As m_forward starts false, the first step from 0
    // stays at 0 and only turns.
    if (position > 1)
    {
        position = 1;
        m_forward = false;
    }
    else if (position < 0)
    {
        position = 0;
        m_forward = true;
    }
    m_loader->SetCursor(m_loader->GetCurrentEdge(), position);
    Refresh();
    // The load releases the lock from here on. Its result is not used: the cursor keeps its new
    // position even if nothing was loaded.
    lock.HandOver();
    m_loader->LoadMesh(true, true);
    return true;
}

void CEvolutionaryTreeWindow::OnTimer(wxTimerEvent& event)
{
    AdvanceAnimation();
    event.Skip();
}

// The loader and m_settings hold the same switch and are changed together, since GetLoaderSettings
// hands out the latter. Without a loader the request is dropped.
void CEvolutionaryTreeWindow::SetScaleAllModels(bool on)
{
    if (m_loader == nullptr)
        return;
    m_loader->SetScaleAllModels(on);
    m_settings.SetScaleAllModels(on);
}

void CEvolutionaryTreeWindow::SetFrankfurtAlignment(bool on)
{
    if (m_loader == nullptr)
        return;
    m_loader->SetFrankfurtAlignment(on);
    m_settings.SetFrankfurtAlignment(on);
}

bool CEvolutionaryTreeWindow::IsScaleAllModels() const
{
    return m_loader != nullptr && m_loader->IsScaleAllModels();
}

bool CEvolutionaryTreeWindow::IsFrankfurtAlignment() const
{
    return m_loader != nullptr && m_loader->IsFrankfurtAlignment();
}

bool CEvolutionaryTreeWindow::IsLoaderBusy() const
{
    return m_loader != nullptr && m_loader->IsBusy();
}

// Keeps the extent for the export and passes it on as the reference frame of the loader settings.
// Once set, it is replaced but not cleared, even by a new tree.
void CEvolutionaryTreeWindow::SetTreeExtent(const std::array<float, 6>& extent)
{
    m_extent = extent;
    m_extentSet = true;
    m_settings.SetReferenceFrame(extent);
}
