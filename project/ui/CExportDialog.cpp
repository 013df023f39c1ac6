/*
 * Gathers the choices of an export in one dialog and leaves them in public members for the caller.
 * FindAtlases sets up m_selection and the atlas candidates, TransferDataToWindow fills the
 * controls from these, the members and the settings, and SelectAtlas rebuilds the primitives and
 * groups when another atlas is chosen. Format codes and atlas item ids travel as integers in the
 * client data of the list rows, so sorting the rows does not disturb them. OnOk makes its refusals
 * before it writes any member or setting.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "project/ui/CExportDialog.h"

#include "views/BrowseForFolder.h"
#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"
#include "landmarks/CLandmarkData.h"
#include "platform/Reporter.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/ToWxString.h"
#include "project/CMeshDatabase.h"
#include "project/CExportProjectCopy.h"
#include "project/CollectGroupPrimitivesFromDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/DescribeUnreadableLandmarks.h"
#include "project/WhyExportFolderUnusable.h"
#include "project/ReadItemLandmarks.h"
#include "project/ui/CAtlasComboBox.h"
#include "project/ui/FindAtlasesShowingProgress.h"
#include "toolbox/OpenProjectFiles.h"

#include <wx/odcombo.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
constexpr const char* kNoCommonAtlas =
    "The selected models do not share a common atlas. To fix this problem:\r\n\t1) Load the intended atlas "
    "into the A window\r\n\t2) Open each specimen in the B window\r\n\t3) Check or re-set the "
    "correspondences to the intended atlas.\r\n";

// The result is tested for null at both uses: without the services the check boxes are not loaded
// from the settings and the choices are not stored.
CApplicationServices* GetApp()
{
    return CApplicationServices::Get();
}
} // namespace

CExportDialog::CExportDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Export")
{
    auto* grid = new wxFlexGridSizer(3, 5, 8);
    grid->AddGrowableCol(1);
    auto addRow = [&](wxWindow* label, wxWindow* control, wxWindow* extra)
    {
        // The lambda reads m_formats through this, so the list must be assigned before its own
        // addRow call for the comparison to hold. Its label then stands at the top of the tall
        // list instead of halfway down.
        grid->Add(label, 0, control == m_formats ? wxALIGN_TOP : wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
        // Each row must fill three cells; without the spacer the next row's label would slide into
        // the third column.
        if (extra)
            grid->Add(extra);
        else
            grid->AddSpacer(0);
    };
    m_formats =
        new wxListBox(this, kFormatsId, wxDefaultPosition, wxSize(360, -1), 0, nullptr, wxLB_MULTIPLE);
    addRow(new wxStaticText(this, 1078, "&Export as\n(one or more):"), m_formats, nullptr);
    m_projectCopyLabel = new wxStaticText(this, 1056, "&Database filename:");
    m_projectCopyName = new wxTextCtrl(this, kProjectCopyNameId, "");
    addRow(m_projectCopyLabel, m_projectCopyName, nullptr);
    m_ntsysLabel = new wxStaticText(this, 1058, "&NTsys filename:");
    m_ntsysName = new wxTextCtrl(this, kNtsysNameId, "");
    addRow(m_ntsysLabel, m_ntsysName, nullptr);
    m_atlasLabel = new wxStaticText(this, 1059, "&Atlas:");
    m_atlas = new CAtlasComboBox(this, kAtlasId);
    m_groups = new wxButton(this, kGroupsId, "&Groups");
    addRow(m_atlasLabel, m_atlas, m_groups);
    m_folder = new wxTextCtrl(this, kFolderId, "");
    addRow(new wxStaticText(this, 1079, "Into &folder:"), m_folder, new wxButton(this, kBrowseId, "&Browse"));

    auto* advanced = new wxStaticBoxSizer(wxVERTICAL, this, "Advanced Options");
    auto* kinds = new wxBoxSizer(wxHORIZONTAL);
    // The order is relied on elsewhere: m_checks[0] is the duplicates box, m_checks[1] to
    // m_checks[4] match bits 0 to 3 of the stored primitive kinds, and m_checks[5] is calibration.
    // A new entry in between would shift those meanings.
    const std::pair<int, const char*> kChecks[6] = {
        {kAllowDuplicatesId, "Allow duplicates"},
        {kSinglePointsId, "Single points"},
        {kCurvesId, "Curves"},
        {kPatchesId, "Patches"},
        {kFlexiblePatchesId, "Flexible patches"},
        {kCalibratedId,
         "Use calibrated coordinates based on measured distance specified using dimension primitive(s)"}};
    for (int i = 0; i < 6; ++i)
    {
        m_checks[i] = new wxCheckBox(advanced->GetStaticBox(), kChecks[i].first, kChecks[i].second);
        if (i == 0 || i == 5)
            advanced->Add(m_checks[i], 0, wxALL, 4);
        else
            kinds->Add(m_checks[i], 0, wxALL, 4);
        // Added right after the first box, so that the row of four kinds stands between the
        // duplicates box and the calibration box.
        if (i == 0)
            advanced->Add(kinds);
    }

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(advanced, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    Bind(wxEVT_LISTBOX, &CExportDialog::OnSelchangeFormats, this, kFormatsId);
    // Mouse events do not travel up to the parent window as command events do, so this one is
    // bound on the list itself.
    m_formats->Bind(wxEVT_LEFT_DOWN, &CExportDialog::OnFormatsClick, this);
    Bind(wxEVT_COMBOBOX, &CExportDialog::OnSelchangeAtlas, this, kAtlasId);
    Bind(wxEVT_BUTTON, &CExportDialog::OnBrowse, this, kBrowseId);
    Bind(wxEVT_BUTTON, &CExportDialog::OnGroups, this, kGroupsId);
    Bind(wxEVT_BUTTON, &CExportDialog::OnOk, this, wxID_OK);
}

bool CExportDialog::TransferDataToWindow()
{
    const std::string startFolder =
        folder.empty() ? wxStandardPaths::Get().GetDocumentsDir().utf8_string() : folder;
    // A folder whose name is not UTF-8 is held as the toolkit holds such file names, so it comes back whole.
    m_folder->SetValue(Platform::PathToWx(startFolder));
    // The offered copy is never the open project itself.
    m_projectCopyName->SetValue(wxString::FromUTF8(
        CExportProjectCopy::DefaultName(CExportSelection::NormaliseFolder(startFolder),
                                        projectFileName.empty() ? "database.tess" : projectFileName)));
    m_ntsysName->SetValue(wxString::FromUTF8(ntsysFileName.empty() ? "landmarks.dta" : ntsysFileName));
    // FindAtlases also initialises m_selection, so it has to come before the format entries are
    // read below. After a false answer the rest of the filling still runs, and the dialog ends
    // afterwards.
    if (!m_searched && !FindAtlases())
    {
        // The modal loop has not started yet: end it from the first event it handles.
        CallAfter([this]() { EndModal(wxID_CANCEL); });
    }
    FillAtlasList();
    m_formats->Clear();
    for (const CExportSelection::CFormatEntry& entry : m_selection.GetFormatEntries())
        m_formats->Append(wxString::FromUTF8(entry.text),
                          reinterpret_cast<void*>(static_cast<std::intptr_t>(entry.code)));
    ShowAllFormats();
    if (const CApplicationServices* app = GetApp())
    {
        const CTessorelSettings& settings = app->GetSettings().Get();
        m_checks[0]->SetValue(settings.allowDuplicates);
        // Bit n belongs to box 1 + n: a stored value of 5 (bits 0 and 2) ticks "Single points" and
        // "Patches".
        for (int bit = 0; bit < 4; ++bit)
            m_checks[1 + bit]->SetValue((settings.exportPrimitives & (1 << bit)) != 0);
        m_checks[5]->SetValue(settings.useCalibratedCoordinates);
    }
    UpdateEnabling();
    return true;
}

void CExportDialog::ShowAllFormats()
{
    // Every entry in view: a row is the text's height and the spacing the toolkit draws around it.
    const int rows = std::max<int>(static_cast<int>(m_formats->GetCount()), 4);
    // With a text height of 16 and no display scaling a row takes 28 pixels, so 10 formats give 10
    // * 28 + 4 = 284. Fewer than 4 entries still get the height of 4.
    const int rowHeight = m_formats->GetCharHeight() + FromDIP(12);
    m_formats->SetMinClientSize(wxSize(FromDIP(360), rows * rowHeight + FromDIP(4)));
    // The list's new minimum size takes effect on the dialog only when its sizer computes the
    // window's size again.
    GetSizer()->SetSizeHints(this);
    Layout();
}

bool CExportDialog::FindAtlases()
{
    // Set before the search, so a cancelled or fruitless search is not repeated by
    // TransferDataToWindow. A caller that runs FindAtlases first must therefore act on a false
    // answer itself.
    m_searched = true;
    m_selection.Initialize(database, selectedItems);
    m_candidates.clear();
    m_bestCandidate = -1;
    const std::vector<int> specimens = m_selection.GetSpecimens();
    m_hasSpecimens = !specimens.empty();
    // No specimens is not a failure: the dialog opens and FillAtlasList offers "none".
    if (!m_hasSpecimens)
        return true;
    std::vector<int> unreadable;
    // The search grows with the study: it runs on a worker, with progress and Cancel when it takes long.
    bool cancelled = false;
    // The dialog's parent is handed over, not the dialog, which may not be on the screen yet.
    m_bestCandidate = FindAtlasesShowingProgress(GetParent(), GetTitle(), *database, specimens, m_candidates,
                                                 unreadable, cancelled);
    if (cancelled)
        return false;
    // One message for all of them, naming them.
    std::vector<std::string> names;
    for (const int id : unreadable)
        names.push_back(database->GetItem(id).GetName());
    if (const std::string text = DescribeUnreadableLandmarks(names); !text.empty())
        Platform::ShowMessage(text, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    // Unreadable specimens alone only bring the warning above; the command ends here when no atlas
    // is left to offer.
    if (m_candidates.empty())
    {
        Platform::ShowMessage(kNoCommonAtlas);
        return false;
    }
    return true;
}

void CExportDialog::FillAtlasList()
{
    m_atlas->Clear();
    if (!m_hasSpecimens)
    {
        // Id 0 stands for no atlas, the same value ChosenAtlasId gives when nothing is selected.
        // SelectAtlas is not called on this path.
        m_atlas->Append("none", reinterpret_cast<void*>(std::intptr_t{0}));
        m_atlas->SetSelection(0);
        return;
    }
    const std::vector<CExportAtlasCandidate>& candidates = m_candidates;
    // This is an index into m_candidates, not a row of the list; the loop below turns it into the
    // row.
    const int best = DefaultCandidate(m_candidates, m_bestCandidate);
    if (candidates.empty())
        return;
    // The list shows the names sorted (without regard to case, then with), filled in one call.
    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<wxString> shown;
    for (const CExportAtlasCandidate& candidate : candidates)
        shown.push_back(Platform::ToWxString(candidate.name));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b)
                     {
                         const int noCase = shown[a].CmpNoCase(shown[b]);
                         return noCase != 0 ? noCase < 0 : shown[a].Cmp(shown[b]) < 0;
                     });
    wxArrayString names;
    std::vector<void*> ids;
    int chosen = wxNOT_FOUND;
    for (const std::size_t c : order)
    {
        // A best of -1 becomes the largest size_t, which matches no index, so chosen stays
        // wxNOT_FOUND and nothing is preselected.
        if (c == static_cast<std::size_t>(best))
            chosen = static_cast<int>(names.size());
        names.Add(shown[c]);
        // Filled in step with names, since Append pairs the two arrays by position.
        ids.push_back(reinterpret_cast<void*>(static_cast<std::intptr_t>(candidates[c].id)));
    }
    m_atlas->Append(names, ids.data());
    // The atlas most specimens are paired with is chosen, unless DefaultCandidate says otherwise.
    m_atlas->SetSelection(chosen);
    // Selecting a row from code sends no wxEVT_COMBOBOX, so the primitives have to be collected by
    // hand here.
    SelectAtlas();
}

void CExportDialog::SelectAtlas()
{
    wxBusyCursor wait;
    // Emptied before anything is read: with no atlas chosen, or one whose landmarks cannot be
    // read, no primitives of the previous atlas remain.
    primitiveSelection.Clear();
    groupList = {-1};
    if (m_atlas->GetSelection() == wxNOT_FOUND)
        return;
    atlasId = ChosenAtlasId();
    // Groups kept for this atlas replace the default of -1, so going to another atlas and back
    // does not lose them.
    if (const auto stored = m_groupsPerAtlas.find(atlasId); stored != m_groupsPerAtlas.end())
        groupList = stored->second;
    if (atlasId == 0)
        return;
    // Without chosen groups every primitive of the atlas (flexible patches too) goes out.
    if (groupList == std::vector<int>{-1})
    {
        CLandmarkData atlas;
        if (database != nullptr && ReadItemLandmarks(*database, atlasId, atlas))
            CExportSelection::SelectAllPrimitives(atlas, primitiveSelection);
        return;
    }
    // The unique_ptr owns what Create returns and frees it once the primitives of the groups have
    // been collected.
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(atlasId, database));
    CollectGroupPrimitivesFromDatabase(*storage, groupList, primitiveSelection);
}

std::vector<int> CExportDialog::GetSelectedCodes() const
{
    wxArrayInt selections;
    m_formats->GetSelections(selections);
    std::vector<int> codes;
    // Reverses the cast made when the rows were appended in TransferDataToWindow, so the result
    // holds format codes, not row numbers.
    for (int index : selections)
        codes.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(m_formats->GetClientData(index))));
    return codes;
}

void CExportDialog::UpdateEnabling()
{
    const CExportSelection::CEnabling enabling = CExportSelection::GetEnabling(GetSelectedCodes());
    FindWindow(wxID_OK)->Enable(enabling.ok);
    m_projectCopyLabel->Enable(enabling.projectCopyName);
    m_projectCopyName->Enable(enabling.projectCopyName);
    m_ntsysLabel->Enable(enabling.ntsysName);
    m_ntsysName->Enable(enabling.ntsysName);
    m_atlasLabel->Enable(enabling.atlasAndPrimitives);
    m_atlas->Enable(enabling.atlasAndPrimitives);
    m_groups->Enable(enabling.atlasAndPrimitives);
    // Stops before the last box, which follows a rule of its own: calibration can be enabled
    // separately from the atlas and primitive controls.
    for (int i = 0; i < 5; ++i)
        m_checks[i]->Enable(enabling.atlasAndPrimitives);
    m_checks[5]->Enable(enabling.calibrated);
}

void CExportDialog::OnSelchangeFormats(wxCommandEvent&)
{
    UpdateEnabling();
}

void CExportDialog::OnFormatsClick(wxMouseEvent& event)
{
    // The toolkit's list of several selections replaces the selection on a plain click (only Ctrl adds):
    // a click toggles its row here, so that several formats are chosen by clicking them.
    const int row = m_formats->HitTest(event.GetPosition());
    // A click beside the rows goes on to the toolkit. A click on a row is not skipped, or the
    // toolkit would replace the selection after the toggle.
    if (row == wxNOT_FOUND)
    {
        event.Skip();
        return;
    }
    // The toolkit does not see a click handled here, so the focus it would have given the list is
    // set by hand.
    m_formats->SetFocus();
    if (m_formats->IsSelected(row))
        m_formats->Deselect(row);
    else
        m_formats->SetSelection(row);
    // Changing the selection from code sends no wxEVT_LISTBOX, so OnSelchangeFormats does not run
    // for these clicks.
    UpdateEnabling();
}

void CExportDialog::OnSelchangeAtlas(wxCommandEvent&)
{
    SelectAtlas();
}

void CExportDialog::OnBrowse(wxCommandEvent&)
{
    const std::string picked = BrowseForFolder(this, "Select folder", m_folder->GetValue().utf8_string());
    // An empty answer leaves the typed folder as it is.
    if (!picked.empty())
        m_folder->SetValue(Platform::PathToWx(picked));
}

void CExportDialog::OnOk(wxCommandEvent&)
{
    const std::vector<int> codes = GetSelectedCodes();
    if (codes.empty())
        return;
    // Files go only where the user chose: no folder, or one that cannot be made or written, is refused
    // with the reason and the dialog stays open.
    const std::string chosenFolder =
        CExportSelection::NormaliseFolder(Platform::PathFromWx(m_folder->GetValue()));
    // The check makes a missing folder, so the folder can already exist when the copy's name is
    // refused below.
    if (const std::string why = WhyExportFolderUnusable(chosenFolder); !why.empty())
    {
        Platform::ShowMessage(why, "Export", Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
        m_folder->SetFocus();
        return;
    }
    const std::string copyName = m_projectCopyName->GetValue().utf8_string();
    // The copy's name matters only when that format is chosen; otherwise it is taken over
    // unchecked.
    if (std::find(codes.begin(), codes.end(), CExportSelection::kFlagProjectCopy) != codes.end())
    {
        const std::string refusal =
            CheckNotOpenProject(CExportProjectCopy::TargetPath(chosenFolder, copyName));
        if (!refusal.empty())
        {
            Platform::ShowMessage(refusal, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
            return;
        }
    }
    // Nothing below refuses any more, so members and settings are written together from here on.
    projectFileName = copyName;
    ntsysFileName = m_ntsysName->GetValue().utf8_string();
    int bits = 0;
    // The reverse of the loading in TransferDataToWindow: "Curves" and "Flexible patches" set bits
    // 1 and 3, which gives 2 + 8 = 10.
    for (int bit = 0; bit < 4; ++bit)
        if (m_checks[1 + bit]->GetValue())
            bits |= 1 << bit;
    // Changes primitiveSelection in place, and ticking a box does not rebuild it. It therefore has
    // to wait until no refusal can send the user back to the boxes.
    CExportSelection::KeepPrimitiveKinds(bits, primitiveSelection);
    useCalibratedCoordinates = m_checks[5]->GetValue();
    if (CApplicationServices* app = GetApp())
    {
        app->GetSettings().SetAllowDuplicates(m_checks[0]->GetValue());
        app->GetSettings().SetUseCalibratedCoordinates(m_checks[5]->GetValue());
        app->GetSettings().SetExportPrimitives(bits);
    }
    folder = chosenFolder;
    m_folder->SetValue(Platform::PathToWx(folder));
    jobs = m_selection.BuildJobs(codes);
    // "none" is a selected row as well and sets 0; with no row selected atlasId keeps its earlier
    // value.
    if (m_atlas->GetSelection() != wxNOT_FOUND)
        atlasId = ChosenAtlasId();
    EndModal(wxID_OK);
}

int CExportDialog::ChosenAtlasId() const
{
    const int selection = m_atlas->GetSelection();
    // The id was stored in the pointer itself, so it is cast back and never dereferenced.
    return selection == wxNOT_FOUND
               ? 0
               : static_cast<int>(reinterpret_cast<std::intptr_t>(m_atlas->GetClientData(selection)));
}

std::string CExportDialog::ChosenAtlasName() const
{
    const int selection = m_atlas->GetSelection();
    return selection == wxNOT_FOUND ? std::string() : m_atlas->GetString(selection).utf8_string();
}
