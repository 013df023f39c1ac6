// The project tree's commands: enabling, Delete, Group, Ungroup, Rename, Open item, the context menu,
// storing meshes of pane C and the colour-set commands.
#include "editor/ui/CDatabaseTreeView.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/ForgetDroppedTreeShapes.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "views/CGetTextDialog.h"
#include "views/CApplicationServices.h"
#include "views/CommandIds.h"
#include "platform/PrivateFolders.h"
#include "platform/Reporter.h"
#include "platform/wx/ToWxString.h"
#include "project/CImportQuestions.h"
#include "project/CarryPairingsToCopy.h"
#include "project/DeleteItemsQuestion.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/DescribeReadOnlyRefusal.h"
#include "project/FirstFreeName.h"
#include "project/KeptApartName.h"
#include "project/MayHoldPairings.h"
#include "project/MeshColorSets.h"
#include "project/WhyNameCannotBeStored.h"
#include "project/ui/CDelayedProgressBox.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/WriteWholeFile.h"
#include "trees/NewEvolutionaryTree.h"
#include "trees/TreesUsingSpecimens.h"
#include "views/CPlyDocument.h"

#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace TreeCommandRules;

namespace
{

// Commands of this view and the commands later work adds (kept greyed here: no handler enables them).
constexpr std::array<int, 19> kCommands = {kIntoProject,
                                           kNewTree,
                                           kDelete,
                                           kGroup,
                                           kUngroup,
                                           kRename,
                                           kImport,
                                           kLoadIntoA,
                                           kLoadIntoB,
                                           kOpenItem,
                                           kImportBlueSurface,
                                           kImportRedSurface,
                                           kImportBothAsOne,
                                           kInterpolatedTreeSurface,
                                           kAppendMeshColorToA,
                                           kAppendMeshColorToB,
                                           kExport,
                                           kPrimitiveGrouping,
                                           kSpeciesAverage};

// Extensions Open item hands to another program: data the user reads, never anything that runs.
bool IsOpenableExtension(std::string extension)
{
    // The parameter is a copy, so lower-casing it leaves the caller's string alone. The characters
    // go through unsigned char because std::tolower is undefined for negative values other than
    // EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kKnown[] = {".corr", ".color", ".txt",  ".pts", ".dta", ".bmp",
                                         ".png",  ".jpg",   ".jpeg", ".gif", ".tif", ".tiff"};
    // The whole string is compared, dot included: ".PNG" passes as ".png", while "png" or an item
    // without an extension is refused.
    return std::any_of(std::begin(kKnown), std::end(kKnown),
                       [&](const char* known) { return extension == known; });
}
// Adds a new evolutionary tree item to the view's project and shows it in the tree.
void AddNewTree(CDatabaseTreeView& view)
{
    CModelDatabase* database = view.GetDatabase();
    int id = 0;
    // Having no database and failing to add the tree end in the same message; the refresh below
    // runs in either case.
    if (database == nullptr || !AddNewEvolutionaryTree(*database, id))
        Platform::ShowMessage(
            "An error occurred while creating the new tree.\r\n\r\nPerhaps the .tess file is "
            "read only?");
    view.RefreshTree();
}
} // namespace

void CDatabaseTreeView::BindCommands()
{
    // Each id gets the shared update handler and exactly one menu handler. An id added to
    // kCommands falls to OnCommand unless a branch here sends it elsewhere.
    for (int id : kCommands)
    {
        Bind(wxEVT_UPDATE_UI, &CDatabaseTreeView::OnUpdateCommand, this, id);
        if (id == kImport || id == kIntoProject)
            Bind(wxEVT_MENU, &CDatabaseTreeView::OnImportCommand, this, id);
        else if (id == kImportBlueSurface || id == kImportRedSurface || id == kImportBothAsOne ||
                 id == kInterpolatedTreeSurface)
            Bind(wxEVT_MENU, &CDatabaseTreeView::OnImportFromC, this, id);
        else if (id == kAppendMeshColorToA || id == kAppendMeshColorToB)
            Bind(wxEVT_MENU, &CDatabaseTreeView::OnAppendMeshColor, this, id);
        else
            Bind(wxEVT_MENU, &CDatabaseTreeView::OnCommand, this, id);
    }
    BindRetrodeformAndReflect();
    // One handler serves the whole range of ids and works out the set from the id it receives.
    Bind(wxEVT_MENU, &CDatabaseTreeView::OnColorSet, this, CommandId::MeshColorFirst,
         CommandId::MeshColorLast);
    Bind(wxEVT_UPDATE_UI, &CDatabaseTreeView::OnUpdateColorSet, this, CommandId::MeshColorFirst,
         CommandId::MeshColorLast);
    BindPluginCommands();
}

void CDatabaseTreeView::OnUpdateCommand(wxUpdateUIEvent& event)
{
    event.Enable(TreeCommandRules::IsEnabled(event.GetId(), GetCommandState()));
}

void CDatabaseTreeView::OnCommand(wxCommandEvent& event)
{
    // The rule that greys the entry is asked again, so an event that arrives while the command is
    // disabled does nothing.
    if (!TreeCommandRules::IsEnabled(event.GetId(), GetCommandState()))
        return;
    switch (event.GetId())
    {
    case kDelete:
        DeleteSelectedItems();
        break;
    case kGroup:
        GroupSelectedItems();
        break;
    case kUngroup:
        UngroupSelectedItem();
        break;
    case kRename:
        RenameSelectedItem();
        break;
    case kOpenItem:
        OpenSelectedItem();
        break;
    // Both ids share the call; its argument is true for pane A and false for pane B.
    case kLoadIntoA:
    case kLoadIntoB:
        LoadIntoPane(event.GetId() == kLoadIntoA);
        break;
    case kExport:
        OnExport();
        break;
    case kPrimitiveGrouping:
        RunPrimitiveGrouping();
        break;
    case kSpeciesAverage:
        OnSpeciesAverage();
        break;
    case kNewTree:
        AddNewTree(*this);
        break;
    // An id that is bound to this handler but has no case ends here without effect.
    default:
        break;
    }
}

wxMenu* CDatabaseTreeView::CreateContextMenu() const
{
    // One state is taken for the whole menu, so all the entries are judged by the same selection
    // and panes.
    const CState state = GetCommandState();
    // The caller receives the menu and has to delete it; the submenus belong to it once they are
    // appended.
    auto* menu = new wxMenu;
    const auto add = [&](wxMenu* target, int id, const char* text)
    {
        // The entry must be in the menu before Enable, which looks it up by its id.
        target->Append(id, text);
        target->Enable(id, TreeCommandRules::IsEnabled(id, state));
    };
    add(menu, kLoadIntoA, "Load into &A");
    add(menu, kLoadIntoB, "Load into &B");
    add(menu, kOpenItem, "&Open item...");
    auto* reflect = new wxMenu;
    add(reflect, kReflectA, "A");
    add(reflect, kReflectB, "B");
    menu->AppendSubMenu(reflect, "Reflect");
    menu->AppendSeparator();
    add(menu, kImport, "&Import...");
    auto* fromC = new wxMenu;
    add(fromC, kImportBlueSurface, "&Blue surface");
    add(fromC, kImportRedSurface, "&Red surface");
    add(fromC, kImportBothAsOne, "Both as &one");
    fromC->AppendSeparator();
    add(fromC, kInterpolatedTreeSurface, "Interpolated tree surface");
    fromC->AppendSeparator();
    add(fromC, kAppendMeshColorToA, "Append mesh color to &A");
    add(fromC, kAppendMeshColorToB, "Append mesh color to &B");
    menu->AppendSubMenu(fromC, "Import from &C");
    add(menu, kExport, "&Export...");
    // This entry is added without a rule from TreeCommandRules, so it is not greyed here.
    menu->Append(CommandId::CustomPlugins, "Custom &Plugins");
    menu->AppendSeparator();
    add(menu, kGroup, "&Group");
    add(menu, kUngroup, "&Ungroup");
    add(menu, kRename, "&Rename");
    add(menu, kDelete, "&Delete");
    menu->AppendSeparator();
    add(menu, kPrimitiveGrouping, "&Primitive grouping...");
    add(menu, kSpeciesAverage, "Create species a&verage...");
    // On one specimen selected the command acts on it; else on the panes' specimens.
    add(menu, TreeCommandRules::IsEnabled(kRetrodeformItem, state) ? kRetrodeformItem : kRetrodeform,
        "Re&trodeform...");
    if (const auto* app = CApplicationServices::Get())
        app->BuildPluginMenu(*menu);
    return menu;
}

// True means that the edit must stop and that the user has already been told why. The argument is
// the refusal in words, such as "The items cannot be deleted", from which the message is made.
// Without a document the answer is false, so callers still test the database themselves.
bool CDatabaseTreeView::RefuseIfReadOnly(const std::string& edit) const
{
    CRegistrationDocument* document = GetProjectDocument();
    if (document == nullptr || !document->IsReadOnly())
        return false;
    Platform::ShowMessage(DescribeReadOnlyRefusal(document->GetDatabase(), edit), {},
                          Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    return true;
}

void CDatabaseTreeView::DeleteSelectedItems()
{
    if (RefuseIfReadOnly("The items cannot be deleted"))
        return;
    const std::vector<wxTreeItemId> selected = GetSelectedItems();
    CModelDatabase* database = GetDatabase();
    if (selected.empty() || database == nullptr)
        return;
    std::vector<int> ids;
    std::vector<int> named; // the project's root stays
    for (const wxTreeItemId& item : selected)
    {
        const int id = GetItemIdOf(item);
        ids.push_back(id);
        // Id 0 stands for the root. A selection of the root alone leaves the list empty, and the
        // method ends without a question.
        if (id != 0)
            named.push_back(id);
    }
    if (named.empty())
        return;
    // Trees whose leaves take their shapes from what goes lose the shapes computed from them.
    const std::vector<CTreeUse> trees = FindTreesUsingSpecimens(*database, named);
    // The trees were gathered while the items still exist. The list serves twice: for the words of
    // the question, and after the delete for dropping the computed shapes.
    const std::string treeWords = DescribeTreesUsingSpecimens(trees, "deleted");
    if (Platform::ShowMessage(DeleteItemsQuestion(*database, named) +
                                  (treeWords.empty() ? "" : "\n\n" + treeWords),
                              "Deleting...", Platform::MessageButtons::YesNo,
                              Platform::MessageIcon::Warning) != Platform::MessageAnswer::Yes)
        return;
    // Set after the question, so the busy cursor covers the work and not the wait for an answer.
    wxBusyCursor wait;
    // The panes let go of what is deleted first: they write their landmarks into the project, which the
    // delete then holds locked.
    for (const int id : named)
        UnloadItemFromPanes(id, true);
    // Thousands of items take a moment: past it a box shows how far the delete is; its Cancel stops the
    // delete between items, and what was deleted by then stays deleted.
    CDelayedProgressBox box(this, "Deleting...", wxString::Format("Deleting %zu items...", named.size()),
                            true);
    // Tells how far the delete came. If 5000 items are named and DeleteItems returns true with
    // 1200 done, the last branch below reports a stopped delete; a false return is reported as a
    // failure with the same count.
    int done = 0;
    const bool written = database->DeleteItems(
        named, [&box](int step, int total) { return box.Update(step, total); }, done);
    box.Close();
    // Done after a stopped or failed delete as well, because some of the specimens may be gone by
    // then. The view forgets its shapes when DropBlobsOfTrees reports true.
    if (DropBlobsOfTrees(*database, trees, false))
        ForgetDroppedTreeShapes(m_ownerView);
    // Comes before the messages, so the tree already shows what is left while the user reads them.
    NotifyProjectChanged();
    if (!written)
        Platform::ShowMessage(
            DescribeFailedDelete(database->GetLastError(), done, static_cast<int>(named.size())), {},
            Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
    else if (done < static_cast<int>(named.size()))
        Platform::ShowMessage(DescribeStoppedDelete(done, static_cast<int>(named.size())), "Deleting...");
}

void CDatabaseTreeView::GroupSelectedItems()
{
    if (RefuseIfReadOnly("The items cannot be grouped"))
        return;
    CModelDatabase* database = GetDatabase();
    std::vector<int> ids;
    // The root is left out: it has id 0 and cannot become a member of a group.
    for (const wxTreeItemId& item : GetSelectedItems())
        if (const int id = GetItemIdOf(item); id != 0)
            ids.push_back(id);
    int groupId = 0;
    // Without a new group there is nothing to select or name, but the change is still announced so
    // that the tree matches the project.
    if (database == nullptr || !database->GroupItems(ids, groupId) || groupId == 0)
    {
        NotifyProjectChanged();
        return;
    }
    NotifyProjectChanged();
    // The group is looked up by its id after the change was announced, since no tree item for it
    // was known before. Its label is then opened, so the user can type a name at once.
    const wxTreeItemId group = FindTreeItem(groupId);
    SelectOnly(group);
    EditLabel(group);
}

void CDatabaseTreeView::UngroupSelectedItem()
{
    if (RefuseIfReadOnly("The group cannot be ungrouped"))
        return;
    const std::vector<wxTreeItemId> selected = GetSelectedItems();
    // However many items are selected, the first one is ungrouped.
    if (CModelDatabase* database = GetDatabase(); database != nullptr && !selected.empty())
        database->Ungroup(GetItemIdOf(selected.front()));
    NotifyProjectChanged();
}

void CDatabaseTreeView::RenameSelectedItem()
{
    if (RefuseIfReadOnly("The item cannot be renamed"))
        return;
    const std::vector<wxTreeItemId> selected = GetSelectedItems();
    CModelDatabase* database = GetDatabase();
    if (selected.empty() || database == nullptr)
        return;
    const int id = GetItemIdOf(selected.front());
    // The panes let go of the item before the name is asked for, and a false answer ends the
    // rename. If the dialog is then cancelled, this method does not load the item again.
    if (!UnloadItemFromPanes(id))
        return;
    CGetTextDialog dialog(this);
    dialog.SetText(Platform::ToWxString(database->GetItem(id).GetName()));
    dialog.SetPrompt("&Name:");
    dialog.SetCaption("Change name");
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string name = dialog.GetText().utf8_string();
    // An empty answer means that the name can be stored; otherwise it is a phrase that completes
    // the sentence below.
    if (const std::string why = WhyNameCannotBeStored(name); !why.empty())
    {
        Platform::ShowMessage("The item was not renamed: " + why + ".", "Change name");
        return;
    }
    const int existing = database->FindItem(name, 0, false);
    // Finding the item itself is no clash, so confirming the name unchanged passes this test.
    if (existing != 0 && existing != id)
    {
        Platform::ShowMessage("An item with that name already exists.", "Already Exists");
        return;
    }
    const int type = database->GetItem(id).GetType();
    // A tree finds its leaves' scans by name: one renamed is no longer found.
    const bool specimen = type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints;
    // The trees are sought before the rename, while the old name still leads to them. A change of
    // letter case, such as "Skull" to "SKULL", counts as the same name: the list stays empty, so
    // no tree is mentioned and none loses its shapes.
    const std::vector<CTreeUse> trees = !specimen || EqualNoCase(name, database->GetItem(id).GetName())
                                            ? std::vector<CTreeUse>{}
                                            : FindTreesUsingSpecimens(*database, {id});
    const std::string treeWords = DescribeTreesUsingSpecimens(trees, "renamed");
    // Only a specimen paired with another has correspondences a rename invalidates.
    const bool paired = specimen && MayHoldPairings(*database, id);
    // One question covers both consequences. An unpaired specimen used by a tree gets the tree's
    // words under "Change name"; a paired one gets the warning about correspondences first, under
    // its own caption. Both No and Cancel leave the name as it was.
    if ((paired || !treeWords.empty()) &&
        Platform::ShowMessage(
            (paired ? "Renaming this item will invalidate all correspondences that may have "
                      "been established.\r\n\r\n"
                    : "") +
                (treeWords.empty() ? "" : treeWords + "\r\n\r\n") + "Do you want to continue?",
            paired ? "Delete Correspondences" : "Change name", Platform::MessageButtons::YesNoCancel,
            Platform::MessageIcon::Question) != Platform::MessageAnswer::Yes)
        return;
    // A specimen keeps the name it had among its former names, so that files naming it so merge into it.
    if (!database->RenameItem(id, name))
        Platform::ShowMessage("The item was renamed, but the project file could not be written: " +
                                  database->GetLastError(),
                              "Change name", Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    // Runs even if the project file could not be written, because the item has its new name by
    // then. The list is the one made under the old name.
    if (DropBlobsOfTrees(*database, trees, false))
        ForgetDroppedTreeShapes(m_ownerView);
    RefreshTree();
}

void CDatabaseTreeView::OpenSelectedItem()
{
    const std::vector<wxTreeItemId> selected = GetSelectedItems();
    CModelDatabase* database = GetDatabase();
    if (selected.size() != 1 || database == nullptr)
        return;
    const int id = GetItemIdOf(selected.front());
    if (id == 0 || RefuseIfChangedSinceRead())
        return;
    // Trees are handled before the file data is fetched, since the view shows them by their id.
    if (database->GetItem(id).GetType() == CModelDatabase::kTypeTree && m_ownerView != nullptr)
    {
        m_ownerView->ShowEvolutionaryTree(id);
        return;
    }
    Toolbox::CMemoryFile payload;
    // The data is read once and serves both ways of opening: as a mesh in a document of this
    // program, or as a file for another one.
    if (!database->GetFileData(id, payload))
    {
        Platform::ShowMessage("Error getting file data from database");
        return;
    }
    if (database->GetItem(id).GetType() == CModelDatabase::kTypeModel)
    {
        auto* app = CApplicationServices::Get();
        // Null if there are no application services, or if the opened document is of another
        // class; the method then ends without a message.
        auto* document = app ? dynamic_cast<CPlyDocument*>(app->OpenDocumentOfType("Ply")) : nullptr;
        std::string error;
        if (document == nullptr)
            return;
        // After a read error the document stays open and still receives the item's name below.
        if (!document->ReadMesh(payload, error))
            Platform::ShowMessage(error, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        // The new document is named after the item it shows; its views retitle their frames from it.
        document->SetTitle(Platform::ToWxString(database->GetItem(id).GetName()));
        for (wxObject* view : document->GetViews())
            static_cast<wxView*>(view)->OnChangeFilename();
        return;
    }
    const std::string extension = database->GetItemExtension(id);
    // Tested before anything is written to disk, so a refused type leaves no temporary file
    // behind.
    if (!IsOpenableExtension(extension))
    {
        Platform::ShowMessage("Items of the type \"" + extension + "\" are not opened with another program.",
                              {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
        return;
    }
    // A new file in a folder only this user can enter, removed with the tree.
    std::string reason;
    const std::string folder = Platform::MakePrivateFolder(Platform::PrivateUse::Working, "Open", reason);
    const std::string path = folder + "/Tessorel" + extension;
    // If no folder could be made, the path would be "/Tessorel.txt" for a text item, directly
    // under the root, so the write is skipped. Both steps report through the same string, which is
    // tested once below.
    if (!folder.empty() && !WriteWholeFile(path, {payload.GetBuffer(), payload.GetSize()}, reason))
    {
        std::error_code ignored;
        // Removes the folder together with a partly written file. The error_code form does not
        // throw for a file system error, so the reason of the failed write still reaches the user.
        std::filesystem::remove_all(folder, ignored);
    }
    if (!reason.empty())
    {
        Platform::ShowMessage("Could not open/write temporary file: " + reason);
        return;
    }
    // The folder is noted rather than the file, and only after a complete write. The file must
    // outlive this method, because the launched program reads it in its own time.
    m_temporaryFiles.push_back(folder);
    wxLaunchDefaultApplication(wxString::FromUTF8(path));
}

void CDatabaseTreeView::ImportMeshAsModel(const CMesh& mesh, const CLandmarkData& landmarks,
                                          const std::string& baseName, int source)
{
    if (RefuseIfReadOnly("Nothing can be imported"))
        return;
    CModelDatabase* database = GetDatabase();
    if (database == nullptr)
        return;
    const std::vector<wxTreeItemId> selected = GetSelectedItems();
    // The new model goes into the group around the first selected item, or to the top level (0)
    // when nothing is selected.
    const int place = selected.empty() ? 0 : database->FindEnclosingGroup(GetItemIdOf(selected.front()));
    // A name in use gets the first free number: nothing stored is overwritten by the import. A name the
    // project cannot store gives way to the default.
    const auto isFree = [database](const std::string& candidate)
    { return database->FindItem(candidate, 0, false) == 0; };
    std::string name = baseName;
    // An empty base name skips this step and takes the default below. A name in use, say "Skull",
    // is first turned into a variant of itself.
    if (!name.empty() && !isFree(name))
        name = KeptApartName(name, kMaxNameBytes, database->GetItems().size(), isFree);
    // The variant is tested again: if it is empty, cannot be stored or is still taken, a name of
    // the form "Model1" replaces it.
    if (name.empty() || !WhyNameCannotBeStored(name).empty() || !isFree(name))
        name = FirstFreeName(*database, "Model%d", 9999);
    Toolbox::CMemoryFile meshFile;
    Toolbox::CMemoryFile landmarkFile;
    std::string error;
    // The mesh is written first, and the landmarks are tried only if that worked. A failure of the
    // landmarks leaves the error text empty, so the general message is shown.
    if (!CPlyFile::WriteMesh(meshFile, mesh, false, CProgressManager(), error) ||
        !landmarks.Write(landmarkFile))
    {
        Platform::ShowMessage(error.empty() ? "The mesh could not be stored." : error);
        return;
    }
    CImportQuestions questions;
    SetUpQuestions(questions);
    // Stays 0 if the import stores nothing, which is how the steps below know that there is no
    // model to pair or select.
    int id = 0;
    database->ImportModel(meshFile, landmarkFile, name, ".ply", place, questions, id);
    // Pairing needs both ends: the stored copy and a source that is a model in this project. It is
    // done before the change is announced, so listeners find the pairings in place.
    if (id != 0 && source != 0 && database->GetItem(source).GetType() == CModelDatabase::kTypeModel)
        PairLikeSource(source, id);
    NotifyProjectChanged();
    // Follows the announcement, because the new model has to be in the tree before it can be found
    // there.
    if (id != 0)
        SelectOnly(FindTreeItem(id));
}

void CDatabaseTreeView::PairLikeSource(int source, int copy)
{
    CRegistrationDocument* document = GetProjectDocument();
    if (document == nullptr || m_ownerView == nullptr)
        return;
    CModelDatabase& database = document->GetDatabase();
    // Gives the landmark set that a pane holds in memory for an item, or null if neither pane
    // shows it. The pointer leads into the document's own data, so changes made through it are
    // seen by the pane.
    const HeldLandmarks held = [&](int id) -> CLandmarkData*
    {
        for (const bool isA : {true, false})
        {
            CMeshBlend::CMeshData& shown = isA ? document->GetMeshDataA() : document->GetMeshDataB();
            CMeshDataRegistrationWindow* pane = isA ? m_ownerView->GetPaneA() : m_ownerView->GetPaneB();
            // A pane that is still loading is passed over. Pane A is asked first, so for an item
            // shown in both panes its landmarks are the ones used.
            if (pane != nullptr && !pane->IsLoading() && shown.RefersToItem(id))
                return &shown.GetLandmarks();
        }
        return nullptr;
    };
    // Receives the names of the paired items. With three of them the status line names the first
    // and adds "and 2 more"; with one the addition is left out, and with none nothing is shown.
    std::vector<std::string> partners;
    const std::string name = database.GetItem(copy).GetName();
    const std::string from = database.GetItem(source).GetName();
    // A failure gets a message box, since the user has to pair by hand; success gets the status
    // line alone.
    if (!CarryPairingsToCopy(database, source, copy, partners, held))
        Platform::ShowMessage("\"" + name + "\" was stored, but it could not be paired as \"" + from +
                              "\" is: a landmark set could not be read or stored. Pair it in Edit > "
                              "Correspondences... (the atlas in A, \"" +
                              name + "\" in B).");
    else if (!partners.empty())
        m_ownerView->ShowStatusText(
            "\"" + name + "\" is paired with \"" + partners.front() + "\"" +
            (partners.size() > 1 ? " and " + std::to_string(partners.size() - 1) + " more" : "") + " as \"" +
            from + "\" is.");
}

void CDatabaseTreeView::OnImportFromC(wxCommandEvent& event)
{
    if (m_ownerView == nullptr || !TreeCommandRules::IsEnabled(event.GetId(), GetCommandState()))
        return;
    CPointSetRegistrationWindow* paneC = m_ownerView->GetPaneC();
    // While pane C shows a tree shape, that shape is its one surface: each command stores it.
    const std::string treeShape = paneC->GetTreeShapeName();
    // With no tree shape shown the id decides, and kInterpolatedTreeSurface has no case of its
    // own: it reaches the default branch, as every command does while a shape is shown.
    switch (treeShape.empty() ? event.GetId() : int(kInterpolatedTreeSurface))
    {
    case kImportBlueSurface:
        // The name and source of the result go along, so the stored mesh can be named after it and
        // paired as its source is.
        ImportMeshAsModel(paneC->GetBlueMesh(), CLandmarkData(paneC->GetLandmarks()),
                          paneC->GetContent().GetResultName(), paneC->GetContent().GetResultSource());
        break;
    case kImportRedSurface:
        // The red surface goes without the name and source of pane C's result, which are passed on
        // for the blue and the combined mesh.
        ImportMeshAsModel(paneC->GetRedMesh(), CLandmarkData(paneC->GetLandmarks()));
        break;
    case kImportBothAsOne:
        ImportMeshAsModel(paneC->GetCombinedMesh(), CLandmarkData(paneC->GetLandmarks()),
                          paneC->GetContent().GetResultName(), paneC->GetContent().GetResultSource());
        break;
    default:
    {
        std::string why;
        const CMesh mesh = paneC->GetCurrentMesh(&why);
        // The landmarks are asked for only if the mesh was delivered, so the text keeps the first
        // reason for a failure.
        const CLandmarkData landmarks = why.empty() ? paneC->GetCurrentLandmarks(&why) : CLandmarkData();
        if (!why.empty())
        {
            Platform::ShowMessage("The interpolated tree surface cannot be imported: " + why + ".");
            return;
        }
        // The shape's name serves as the base name; if it is empty, the import falls back to its
        // numbered default.
        ImportMeshAsModel(mesh, landmarks, treeShape);
        break;
    }
    }
}
