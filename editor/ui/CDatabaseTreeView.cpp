/*
 * Shows a project's database as a tree and turns the user's clicks, keys and label edits into
 * changes of the selection or the database. Tree items carry a project id and little else, so an
 * item's type and state are looked up again whenever they are needed. RefreshTree throws the items
 * away and builds them anew, with a saved view state carried across by id. A load worker may own
 * the specimen of pane A or B, so code here checks that a pane is not loading before it reads one.
 * Closing clears the shared alive flag first, then waits for the workers, and drops the document
 * and view last.
 */
#include "editor/ui/CDatabaseTreeView.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/ProjectHints.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "platform/Reporter.h"
#include "platform/wx/ToWxString.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/WhyNameCannotBeStored.h"
#include "project/ui/CDelayedProgressBox.h"

#include "toolbox/CompareNames.h"

#include <wx/settings.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace
{
// The project item id a tree item stands for.
class CItemData : public wxTreeItemData
{
public:
    // The tree control owns this object and deletes it together with its item. Id 0 marks the
    // root, which stands for the project itself.
    explicit CItemData(int id) : m_id(id) {}
    int GetId() const { return m_id; }

private:
    int m_id;
};

// A pane that is gone (its window destroyed before the view) counts as loading: nothing may use it.
bool IsPaneLoading(const CMeshDataRegistrationWindow* pane)
{
    return pane == nullptr || pane->IsLoading();
}
const wxColour kMaskColour(255, 0, 255);
} // namespace

CDatabaseTreeView::CDatabaseTreeView(wxWindow* parent, wxDocument* document)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxBORDER_SUNKEN),
      m_document(document), m_alive(std::make_shared<std::atomic<bool>>(true))
{
    // SetImageList leaves the ownership with m_images, unlike AssignImageList. If the strip cannot
    // be created, the tree works without pictures.
    if (m_images.Create(183, kImageWidth, kMaskColour))
        SetImageList(&m_images);
    Bind(wxEVT_TREE_ITEM_EXPANDED, &CDatabaseTreeView::OnItemExpanded, this);
    Bind(wxEVT_TREE_ITEM_COLLAPSED, &CDatabaseTreeView::OnItemExpanded, this);
    Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CDatabaseTreeView::OnBeginLabelEdit, this);
    Bind(wxEVT_TREE_END_LABEL_EDIT, &CDatabaseTreeView::OnEndLabelEdit, this);
    Bind(wxEVT_TREE_ITEM_GETTOOLTIP, &CDatabaseTreeView::OnItemToolTip, this);
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             // Without Skip the control would not see the new size and could not lay itself out.
             event.Skip();
             FitItemTexts();
         });
    Bind(wxEVT_TREE_KEY_DOWN, &CDatabaseTreeView::OnKeyDown, this);
    Bind(wxEVT_CHAR, &CDatabaseTreeView::OnChar, this);
    Bind(wxEVT_CONTEXT_MENU, &CDatabaseTreeView::OnContextMenu, this);
    Bind(wxEVT_RIGHT_DOWN, &CDatabaseTreeView::OnRightDown, this);
    Bind(wxEVT_DESTROY, &CDatabaseTreeView::OnDestroy, this);
    BindCommands();
}

CDatabaseTreeView::~CDatabaseTreeView()
{
    *m_alive = false;
    // The flag is cleared before the wait because workers' calls are still processed during it;
    // they then find it false and leave this window alone.
    m_workers.WaitForAll();
    DeleteTemporaryFiles();
}

void CDatabaseTreeView::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events travel up from child windows, such as the label editor, so the sender is
    // compared before the files go.
    if (event.GetEventObject() == this)
        DeleteTemporaryFiles();
}

void CDatabaseTreeView::DeleteTemporaryFiles()
{
    // A file another program still holds is left behind; the rest are still deleted.
    for (const std::string& path : m_temporaryFiles)
    {
        // The overload with an error code does not throw, so one failure neither ends the loop nor
        // escapes from the destructor, which also comes here.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // An emptied list makes the second call harmless: OnDestroy and the destructor both delete.
    m_temporaryFiles.clear();
}

void CDatabaseTreeView::SetOwnerView(CRegistrationView* view)
{
    m_ownerView = view;
    if (view != nullptr)
        view->SetBusy(false);
}

void CDatabaseTreeView::Detach()
{
    *m_alive = false;
    // The pointers are cleared after the wait, so they stay valid while the workers finish. From
    // then on GetDatabase gives null, and GetCommandState reports a read-only, busy project.
    m_workers.WaitForAll();
    m_ownerView = nullptr;
    m_document = nullptr;
}

void CDatabaseTreeView::DetachAndClear(wxWindow* boxParent)
{
    Detach();
    std::vector<wxTreeItemId> items;
    CollectAll(m_root, items);
    // The root is forgotten before the items are deleted, so a walk that starts from it in the
    // meantime ends at once and meets no item that is half gone.
    m_root = wxTreeItemId();
    if (items.empty())
        return;
    wxWindowUpdateLocker frozen(this);
    CDelayedProgressBox box(boxParent, "Closing...", "Closing the project...", false);
    // Last first: every item goes after the items beneath it.
    for (std::size_t k = items.size(); k-- > 0;)
    {
        // The loop tests k before lowering it, so the unsigned index never wraps inside the body.
        // With 3 items k is 2, 1, 0 and the box is told 1, 2, 3 of 3.
        box.Update(static_cast<long long>(items.size() - k), static_cast<long long>(items.size()));
        Delete(items[k]);
    }
}

CRegistrationDocument* CDatabaseTreeView::GetProjectDocument() const
{
    // The cast gives null both after Detach and for a document of another class, so callers have
    // one case to test.
    return dynamic_cast<CRegistrationDocument*>(m_document);
}

CModelDatabase* CDatabaseTreeView::GetDatabase() const
{
    CRegistrationDocument* document = GetProjectDocument();
    return document ? &document->GetDatabase() : nullptr;
}

int CDatabaseTreeView::GetItemType(int id) const
{
    const CModelDatabase* database = GetDatabase();
    // 0 stands for "no type": the root, or no database to ask.
    return database && id != 0 ? database->GetItem(id).GetType() : 0;
}

int CDatabaseTreeView::ChooseImage(int id, int type) const
{
    CRegistrationDocument* document = GetProjectDocument();
    // A specimen that a worker is loading is not asked.
    const bool loadingA = m_ownerView != nullptr && IsPaneLoading(m_ownerView->GetPaneA());
    const bool loadingB = m_ownerView != nullptr && IsPaneLoading(m_ownerView->GetPaneB());
    // A loading pane counts as not holding the item, so the item gets its plain picture until a
    // later rebuild. Where both panes hold it, A's picture wins because inA is tested first below.
    const bool inA = document && !loadingA && document->GetMeshDataA().RefersToItem(id);
    const bool inB = document && !loadingB && document->GetMeshDataB().RefersToItem(id);
    switch (type)
    {
    case CModelDatabase::kTypeModel:
        return inA ? kImageModelA : (inB ? kImageModelB : kImageModel);
    case CModelDatabase::kTypePoints:
        return inA ? kImagePointsA : (inB ? kImagePointsB : kImagePoints);
    case CModelDatabase::kTypeGroup:
        return kImageGroup;
    case CModelDatabase::kTypeTree:
        return kImageTree;
    // Other types, type 0 included, share the document picture.
    default:
        return kImageDocument;
    }
}

void CDatabaseTreeView::RefreshTree()
{
    // The user's selection, caret and opened groups outlive the rebuild (a load or an export rebuilds
    // the tree); items that are gone drop out.
    const CViewState kept = SaveViewState();
    // The view state must be read before this call, because the old tree item ids mean nothing
    // afterwards. This is why it is kept by project id.
    DeleteAllItems();
    m_root = wxTreeItemId();
    CModelDatabase* database = GetDatabase();
    if (database == nullptr || !database->IsOpen())
        return;
    // The root carries id 0, which is also the parent id under which the database lists its
    // top-level items.
    m_root = AddRoot(Platform::ToWxString(database->GetName()), kImageGroup, kImageGroup, new CItemData(0));
    InsertChildItems(0, m_root);
    Expand(m_root);
    // This default comes before RestoreViewState, so that a top-level group the user had closed is
    // closed again.
    ExpandTopLevelGroups();
    RestoreViewState(kept);
    // The items were inserted with their whole names; they are cut to the column once the final
    // structure stands.
    FitItemTexts();
    if (m_onRebuilt)
        m_onRebuilt();
}

int CDatabaseTreeView::GetNeededWidth() const
{
    int widest = 0;
    // A std::function lets the lambda call itself for the children. The level grows by one per
    // step down, as the text offset depends on it.
    std::function<void(const wxTreeItemId&, int)> measure = [&](const wxTreeItemId& item, int level)
    {
        // The whole name is measured, not the item's text, which may already be cut to the present
        // width.
        const int textWidth = GetTextExtent(Platform::ToWxString(GetFullName(item))).GetWidth();
        widest = std::max(widest, GetTextOffset(level) + textWidth);
        if (!IsExpanded(item))
            return;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk();
             child = GetNextChild(item, cookie))
            measure(child, level + 1);
    };
    // Example: a widest row of 200, a window of 180 with a client width of 176, and a scroll bar
    // of 17 give 200 + 4 + 17 + 6 = 227 pixels.
    if (m_root.IsOk())
        measure(m_root, 0);
    // Room for the border and a vertical scroll bar.
    return widest + GetSize().GetWidth() - GetClientSize().GetWidth() +
           wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + kTextGap;
}

// Walks the visible items alone, so a group inside a closed one is not recorded and comes back as
// the rebuild leaves it.
CDatabaseTreeView::CViewState CDatabaseTreeView::SaveViewState() const
{
    CViewState state;
    std::vector<wxTreeItemId> visible;
    CollectVisible(m_root, visible);
    for (const wxTreeItemId& item : visible)
    {
        const int id = GetItemIdOf(item);
        if (IsSelected(item))
            state.selected.insert(id);
        // The root is left out because RefreshTree expands it itself.
        if (id != 0 && ItemHasChildren(item))
            state.groups[id] = {IsExpanded(item), GetItemImage(item)};
    }
    const wxTreeItemId caret = GetFocusedItem();
    // -1 means that no item had the caret; 0 would name the root.
    state.caret = caret.IsOk() ? GetItemIdOf(caret) : -1;
    return state;
}

void CDatabaseTreeView::RestoreViewState(const CViewState& state)
{
    std::vector<wxTreeItemId> all;
    CollectAll(m_root, all);
    // Groups first: a selected item inside a group the user had open is visible, so it counts.
    for (const wxTreeItemId& item : all)
    {
        const auto group = state.groups.find(GetItemIdOf(item));
        // Groups that are new since the state was saved, or have lost their last child, keep what
        // the rebuild gave them.
        if (group == state.groups.end() || !ItemHasChildren(item))
            continue;
        if (group->second.expanded)
            Expand(item);
        else
            Collapse(item);
        SetItemImage(item, group->second.image);
        SetItemImage(item, group->second.image, wxTreeItemIcon_Selected);
    }
    wxTreeItemId caret;
    for (const wxTreeItemId& item : all)
    {
        const int id = GetItemIdOf(item);
        if (state.selected.count(id) != 0)
            SelectItem(item, true);
        if (id == state.caret)
            caret = item;
    }
    // The caret is set after the selecting is done, so that selecting cannot leave it on another
    // item.
    if (caret.IsOk())
        SetFocusedItem(caret);
}

void CDatabaseTreeView::InsertChildItems(int parentId, const wxTreeItemId& parent)
{
    // Needs an open database: RefreshTree has checked this before the first call, and the
    // recursion relies on it.
    CModelDatabase& database = *GetDatabase();
    // Children are listed by name, numbers by their value ("skull 2" before "skull 10"); items of one
    // name keep the project's order.
    std::vector<int> children = database.GetChildren(parentId);
    std::stable_sort(
        children.begin(), children.end(),
        [&](int a, int b)
        { return CompareNames(database.GetItem(a).GetName(), database.GetItem(b).GetName()) < 0; });
    for (int id : children)
    {
        // Skipping comes before the recursion, so whatever lies beneath a hidden item stays out of
        // the tree too.
        if (database.IsHiddenItem(id))
            continue;
        const CModelDatabase::CDataItem& record = database.GetItem(id);
        const int image = ChooseImage(id, record.GetType());
        const wxTreeItemId item =
            AppendItem(parent, Platform::ToWxString(record.GetName()), image, image, new CItemData(id));
        InsertChildItems(id, item);
    }
}

void CDatabaseTreeView::ExpandTopLevelGroups()
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(m_root, cookie); child.IsOk();
         child = GetNextChild(m_root, cookie))
    {
        const int type = GetItemType(GetItemIdOf(child));
        // The test names what stays closed: a model or point set with children is not opened,
        // while other top-level items with children are.
        if (type != CModelDatabase::kTypeModel && type != CModelDatabase::kTypePoints &&
            ItemHasChildren(child))
            Expand(child);
    }
}

int CDatabaseTreeView::GetItemIdOf(const wxTreeItemId& item) const
{
    const auto* data = item.IsOk() ? dynamic_cast<const CItemData*>(GetItemData(item)) : nullptr;
    // An invalid item gives 0 just as the root does, so a caller that must tell them apart has to
    // test the item itself.
    return data ? data->GetId() : 0;
}

void CDatabaseTreeView::CollectVisible(const wxTreeItemId& item, std::vector<wxTreeItemId>& out) const
{
    if (!item.IsOk())
        return;
    // The parent goes in before its children, which yields display order. A collapsed item is
    // listed itself, but the walk stops there.
    out.push_back(item);
    if (!IsExpanded(item))
        return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        CollectVisible(child, out);
}

std::vector<wxTreeItemId> CDatabaseTreeView::GetSelectedItems() const
{
    std::vector<wxTreeItemId> visible;
    CollectVisible(m_root, visible);
    std::vector<wxTreeItemId> selected;
    for (const wxTreeItemId& item : visible)
        if (IsSelected(item))
            selected.push_back(item);
    return selected;
}

void CDatabaseTreeView::CollectAll(const wxTreeItemId& item, std::vector<wxTreeItemId>& out) const
{
    if (!item.IsOk())
        return;
    out.push_back(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        CollectAll(child, out);
}

wxTreeItemId CDatabaseTreeView::FindTreeItem(int id) const
{
    std::vector<wxTreeItemId> all;
    CollectAll(m_root, all);
    // Id 0 finds the root by a true match, while an unknown id falls through to the root, so
    // compare the id of the result where the difference matters.
    for (const wxTreeItemId& item : all)
        if (GetItemIdOf(item) == id)
            return item;
    return m_root;
}

void CDatabaseTreeView::SelectOnly(const wxTreeItemId& item)
{
    if (!item.IsOk())
        return;
    UnselectAll();
    // EnsureVisible opens the groups above the item. GetSelectedItems passes over items in closed
    // groups, so without it the selection would not count.
    EnsureVisible(item);
    SelectItem(item, true);
    SetFocusedItem(item);
}

TreeCommandRules::CState CDatabaseTreeView::GetCommandState() const
{
    TreeCommandRules::CState state;
    for (const wxTreeItemId& item : GetSelectedItems())
    {
        const int id = GetItemIdOf(item);
        state.selection.push_back({id, GetItemType(id)});
    }
    CRegistrationDocument* document = GetProjectDocument();
    // Without a document the state says read-only, which keeps editing commands from being offered
    // after Detach.
    state.readOnly = document == nullptr || document->IsReadOnly();
    if (m_ownerView != nullptr)
    {
        state.busy = m_ownerView->IsBusy();
        state.loadingA = IsPaneLoading(m_ownerView->GetPaneA());
        // For a pane that is loading, the fields about its specimen keep the values they had when
        // the state was created.
        state.loadingB = IsPaneLoading(m_ownerView->GetPaneB());
        // A load worker owns its mesh data (back end and mesh) until it reports: nothing of it is read here.
        if (document != nullptr && !state.loadingA)
        {
            state.sourceA = document->GetMeshDataA().HasStorage();
            state.verticesA = document->GetMeshDataA().GetMesh().GetVertexCount();
        }
        if (document != nullptr && !state.loadingB)
        {
            state.sourceB = document->GetMeshDataB().HasStorage();
            state.verticesB = document->GetMeshDataB().GetMesh().GetVertexCount();
        }
        if (CPointSetRegistrationWindow* paneC = m_ownerView->GetPaneC())
        {
            state.blueVertices = paneC->GetBlueMesh().GetVertexCount();
            state.redVertices = paneC->GetRedMesh().GetVertexCount();
            // This is a flag, not a count: 1 when pane C has a current mesh, otherwise 0.
            state.currentVertices = paneC->HasCurrentMesh() ? 1 : 0;
            // A tree shape shown is pane C's one surface: its import rows store it (OnImportFromC).
            if (!paneC->GetTreeShapeName().empty())
                state.blueVertices = state.redVertices = state.currentVertices;
        }
    }
    else
        state.busy = true; // no project view yet: nothing may start
    return state;
}

void CDatabaseTreeView::NotifyProjectChanged()
{
    if (m_document == nullptr)
        return;
    // The hint can live on the stack because UpdateAllViews calls the views before it returns. The
    // null sender means that no view is left out.
    CProjectHint hint(CProjectHint::kProjectChanged);
    m_document->UpdateAllViews(nullptr, &hint);
}

bool CDatabaseTreeView::UnloadItemFromPanes(int id, bool deleting)
{
    CRegistrationDocument* document = GetProjectDocument();
    // With no document or view there is no pane that could hold the item, which counts as success.
    if (document == nullptr || m_ownerView == nullptr)
        return true;
    bool unloaded = true;
    for (bool isA : {true, false})
    {
        CMeshBlend::CMeshData& meshData = isA ? document->GetMeshDataA() : document->GetMeshDataB();
        CMeshDataRegistrationWindow* pane = isA ? m_ownerView->GetPaneA() : m_ownerView->GetPaneB();
        // IsLoading is asked before RefersToItem, because a worker owns the specimen while it
        // loads.
        if (pane == nullptr || pane->IsLoading() || !meshData.RefersToItem(id))
            continue;
        // Landmarks have to be written before Clear below, which would lose the edits. A read-only
        // project skips the write.
        if (!document->IsReadOnly() && !pane->WritePaneLandmarks())
        {
            m_ownerView->ReportWriteFailure(isA ? "A" : "B");
            if (!deleting)
            {
                unloaded = false;
                // Goes on with the other pane, so B may be emptied even though A kept its specimen
                // and the result is false. When deleting, a failed write is reported and the pane
                // is emptied all the same.
                continue;
            }
        }
        meshData.Clear();
        // The pane is told as after a load, so that it redraws with the specimen now empty.
        m_ownerView->OnMeshLoaded(isA);
    }
    return unloaded;
}

void CDatabaseTreeView::WaitForWorkers()
{
    // An import stops after its current file; the workers' closing calls change nothing any more.
    *m_alive = false;
    // Nothing in this wait raises the flag again, so call this when the project is really closing:
    // later results of workers are ignored.
    m_workers.WaitForAll();
}

void CDatabaseTreeView::OnItemExpanded(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    const int image = GetItemImage(item);
    // Bound to both expanding and collapsing, so the new state is read from the item. Only the two
    // group pictures change; a model or tree that opens keeps its own.
    if (image == kImageGroup || image == kImageGroupOpen)
    {
        const int now = IsExpanded(item) ? kImageGroupOpen : kImageGroup;
        SetItemImage(item, now);
        // The control keeps a separate picture for a selected item, so both are set.
        SetItemImage(item, now, wxTreeItemIcon_Selected);
    }
    event.Skip();
}

void CDatabaseTreeView::OnEndLabelEdit(wxTreeEvent& event)
{
    // The tree is rebuilt from the database afterwards, so the control keeps its old text.
    event.Veto();
    CModelDatabase* database = GetDatabase();
    if (event.IsEditCancelled() || database == nullptr || database->IsReadOnly())
    {
        // The editor showed the whole name; the column shows it cut again.
        CallAfter(&CDatabaseTreeView::FitItemTexts);
        return;
    }
    const int id = GetItemIdOf(event.GetItem());
    const std::string text = event.GetLabel().utf8_string();
    const int type = GetItemType(id);
    const bool renames = id == 0 || type == CModelDatabase::kTypeDocument ||
                         type == CModelDatabase::kTypeGroup || type == CModelDatabase::kTypeTree;
    // The name is checked just for the kinds of item whose name is stored below; for others the
    // reason stays empty and the check passes.
    if (const std::string why = renames ? WhyNameCannotBeStored(text) : std::string(); !why.empty())
    {
        // Shown once the editor has closed; the tree keeps the old name.
        CallAfter(
            [this, why]()
            {
                FitItemTexts();
                Platform::ShowMessage("The name was not changed: " + why + ".", "Change name");
            });
        return;
    }
    // The root has no record of its own: its label is the project's name.
    if (id == 0)
        database->SetName(text);
    else if (type == CModelDatabase::kTypeDocument || type == CModelDatabase::kTypeGroup ||
             type == CModelDatabase::kTypeTree)
        database->GetItem(id).SetName(text);
    database->UpdateFile();
    // Put off until this event is over, because the rebuild deletes the very item whose edit is
    // ending. Unselecting first means that the rebuild finds no selection to restore.
    CallAfter(
        [this]()
        {
            UnselectAll();
            NotifyProjectChanged();
        });
}

void CDatabaseTreeView::OnKeyDown(wxTreeEvent& event)
{
    const wxKeyEvent& key = event.GetKeyEvent();
    if (key.GetKeyCode() == WXK_F10 && key.ShiftDown())
    {
        // (-1, -1) equals wxDefaultPosition, which ShowContextMenu replaces by a point near the
        // corner. It stays so when no item has the focus or the focused one is scrolled out of
        // view.
        wxPoint point(-1, -1);
        wxRect rect;
        if (GetFocusedItem().IsOk() && GetBoundingRect(GetFocusedItem(), rect, true))
            point = ClientToScreen(rect.GetTopRight());
        ShowContextMenu(point);
        return;
    }
    // The key obeys the same rules as the command. When deleting is not allowed, the key goes on
    // to the handling below.
    if (key.GetKeyCode() == WXK_DELETE &&
        TreeCommandRules::IsEnabled(TreeCommandRules::kDelete, GetCommandState()))
    {
        DeleteSelectedItems();
        return;
    }
    if (OnNavigationKey(key.GetKeyCode()))
        return;
    event.Skip();
}

void CDatabaseTreeView::OnRightDown(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // A press on empty space or on an expander button ends here without Skip and leaves the
    // selection alone.
    if (!item.IsOk() || (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL)) == 0)
        return;
    // A right click keeps a selection it falls into; on another item that item alone is selected.
    if (!IsSelected(item))
    {
        // With Control held, the item joins the present selection instead of replacing it.
        if (!event.ControlDown())
            UnselectAll();
        SelectItem(item, true);
    }
    // The press goes on to the control, which leaves the selection made here alone; unhandled there, the
    // toolkit follows it with the context-menu event that shows the item's menu.
    event.Skip();
}

void CDatabaseTreeView::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint point = event.GetPosition();
    // A request without a mouse position, as from the keyboard, has nothing to hit-test and goes
    // straight to the menu.
    if (point != wxDefaultPosition)
    {
        int flags = 0;
        const wxTreeItemId item = HitTest(ScreenToClient(point), flags);
        if (!item.IsOk() || (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL)) == 0)
        {
            event.Skip();
            return;
        }
    }
    ShowContextMenu(point);
}

void CDatabaseTreeView::ShowContextMenu(wxPoint screenPoint)
{
    if (screenPoint == wxDefaultPosition)
        screenPoint = ClientToScreen(wxPoint(5, 5));
    // PopupMenu does not take the menu over and returns once it has closed, so the pointer deletes
    // it afterwards. It expects client coordinates, hence the conversion back from the screen
    // point.
    std::unique_ptr<wxMenu> menu(CreateContextMenu());
    PopupMenu(menu.get(), ScreenToClient(screenPoint));
}
