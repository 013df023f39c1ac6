#include "pluginhost/ui/CPluginExportDialog.h"

#include "pluginhost/PluginCommandRules.h"
#include "platform/Reporter.h"
#include "project/CExportSelection.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
constexpr int kAtlasLabelId = 1059;
// Labels and controls of formats, file names and folder.
constexpr int kHiddenIds[] = {1078,
                              CExportDialog::kFormatsId,
                              1056,
                              CExportDialog::kProjectCopyNameId,
                              1058,
                              CExportDialog::kNtsysNameId,
                              1079,
                              CExportDialog::kFolderId,
                              CExportDialog::kBrowseId};

// Hides the spacers of the grid's rows whose windows are all hidden. A row with a spacer still shown
// counts as a row of no height, and its gap then takes the height of the rows that are shown.
void HideEmptyRows(wxFlexGridSizer& grid)
{
    const int columns = grid.GetEffectiveColsCount();
    const wxSizerItemList& items = grid.GetChildren();
    std::vector<wxSizerItem*> row;
    for (wxSizerItem* item : items)
    {
        row.push_back(item);
        if (static_cast<int>(row.size()) < columns)
            continue;
        const bool empty =
            std::none_of(row.begin(), row.end(),
                         [](const wxSizerItem* cell) { return cell->IsWindow() && cell->IsShown(); });
        if (empty)
            for (wxSizerItem* cell : row)
                cell->Show(false);
        row.clear();
    }
}
} // namespace

CPluginExportDialog::CPluginExportDialog(wxWindow* parent) : CExportDialog(parent)
{
    SetTitle("Select Atlas for Selected Models");
    // Bound after the export dialog's own OK handler, so it is asked first.
    Bind(wxEVT_BUTTON, &CPluginExportDialog::OnOk, this, wxID_OK);
}

int CPluginExportDialog::DefaultCandidate(const std::vector<CExportAtlasCandidate>& candidates,
                                          int best) const
{
    return PluginCommandRules::DefaultTemplate(typeCode, candidates, selectedItems, shownInPaneA, best);
}

void CPluginExportDialog::OnOk(wxCommandEvent& event)
{
    if (const std::string refusal = PluginCommandRules::RefuseMissingTemplate(typeCode, ChosenAtlasId());
        !refusal.empty())
    {
        Platform::ShowMessage(refusal, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
        return;
    }
    if (const int chosen = ChosenAtlasId(); chosen != 0)
    {
        const std::string refusal = PluginCommandRules::RefuseTemplateWithoutTargets(
            typeCode, selectedItems, chosen, ChosenAtlasName());
        if (!refusal.empty())
        {
            Platform::ShowMessage(refusal, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
            return;
        }
    }
    event.Skip();
}

bool CPluginExportDialog::TransferDataToWindow()
{
    if (!CExportDialog::TransferDataToWindow())
        return false;
    wxFlexGridSizer* grid = nullptr;
    for (int id : kHiddenIds)
    {
        if (wxWindow* window = FindWindow(id))
        {
            window->Hide();
            grid = dynamic_cast<wxFlexGridSizer*>(window->GetContainingSizer());
        }
    }
    if (grid != nullptr)
        HideEmptyRows(*grid);
    PreselectFormats();
    // Operations on meshes and landmark sets carry the atlas's landmarks onto the other models: the atlas
    // is their template.
    if (wxWindow* label = FindWindow(kAtlasLabelId); label != nullptr && (typeCode == 2 || typeCode == 3))
        label->SetLabel("&Template (atlas):");
    // The dialog shrinks around what is left (the atlas row, the options and the buttons) once it is
    // shown and its controls know their sizes.
    CallAfter(
        [this]()
        {
            if (wxWindow* atlas = FindWindow(kAtlasId))
            {
                atlas->InvalidateBestSize();
                atlas->SetMinSize(atlas->GetBestSize());
            }
            SetMinSize(wxDefaultSize);
            GetSizer()->SetSizeHints(this);
            Layout();
            // With the controls before it hidden, the dialog shows with no control focused, so no key (Escape
            // included) reaches it: the template list takes the focus.
            wxWindow* focus = FindFocus();
            if (focus == nullptr || !IsDescendant(focus) || !focus->IsShownOnScreen())
                if (wxWindow* atlas = FindWindow(kAtlasId); atlas != nullptr && atlas->IsEnabled())
                    atlas->SetFocus();
        });
    return true;
}

void CPluginExportDialog::PreselectFormats()
{
    auto* formats = dynamic_cast<wxListBox*>(FindWindow(kFormatsId));
    if (formats == nullptr)
        return;
    const bool points = typeCode == 0 || typeCode == 2 || typeCode == 3;
    const bool meshes = typeCode == 1 || typeCode == 2 || typeCode == 3;
    bool meshChosen = false;
    for (unsigned i = 0; i < formats->GetCount(); ++i)
    {
        const int code = static_cast<int>(reinterpret_cast<std::intptr_t>(formats->GetClientData(i)));
        const bool isMesh = code == CExportSelection::kFlagPly || code == CExportSelection::kFlagStl ||
                            code == CExportSelection::kFlagObj;
        if ((points && code == CExportSelection::kFlagPoints) || (meshes && isMesh && !meshChosen))
        {
            formats->SetSelection(static_cast<int>(i));
            meshChosen = meshChosen || isMesh;
        }
    }
    // Lets the dialog enable OK and the options for the chosen formats.
    wxCommandEvent changed(wxEVT_LISTBOX, kFormatsId);
    changed.SetEventObject(formats);
    GetEventHandler()->ProcessEvent(changed);
}
