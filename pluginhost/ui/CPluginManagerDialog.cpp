/*
 * Shows the plug-ins in two lists that share one information box, and below them a form that hands
 * a new project's folder, name and type to a function supplied by the caller. The constructor
 * builds and fills the controls, runs both refresh methods once and binds the events last; from
 * then on the handlers call the same refresh methods. A list row is tied to its plug-in by the
 * index into m_plugins stored as the row's client data. m_plugins is a reference, so the caller's
 * vector must outlive the dialog and keep its order meanwhile.
 */
#include "pluginhost/ui/CPluginManagerDialog.h"

#include "views/BrowseForFolder.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/PluginBundle.h"
#include "pluginhost/PluginManagerTexts.h"
#include "platform/wx/ChosenFilePaths.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>

CPluginManagerDialog::CPluginManagerDialog(wxWindow* parent,
                                           const std::vector<std::unique_ptr<CPluginLibrary>>& plugins,
                                           const std::string& pluginFolder, const std::string& projectsFolder,
                                           CreateFunction create)
    : wxDialog(parent, wxID_ANY, "Plugin Manager", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_plugins(plugins), m_create(std::move(create))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* folder = new wxTextCtrl(this, kFolderId, wxString::FromUTF8(pluginFolder), wxDefaultPosition,
                                  wxDefaultSize, wxTE_READONLY);
    top->Add(new wxStaticText(this, wxID_ANY, "&Tessorel plugin folder:"), 0, wxLEFT | wxTOP, 10);
    top->Add(folder, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListBox(this, kPluginsId, wxDefaultPosition, wxSize(300, 160));
    left->Add(new wxStaticText(this, wxID_ANY, "Loaded &plugins:"));
    left->Add(m_list, 1, wxEXPAND);
    // The plug-ins the start refused or could not load, as the start box lists them; shown only when any.
    m_notLoadedLabel = new wxStaticText(this, wxID_ANY, "Plugins not loade&d:");
    m_notLoaded = new wxListBox(this, kNotLoadedId, wxDefaultPosition, wxSize(300, 70));
    left->Add(m_notLoadedLabel, 0, wxTOP, 6);
    left->Add(m_notLoaded, 0, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    m_information = new wxTextCtrl(this, kInformationId, "", wxDefaultPosition, wxSize(420, 160),
                                   wxTE_MULTILINE | wxTE_READONLY);
    right->Add(new wxStaticText(this, wxID_ANY, "Plugin &information:"));
    right->Add(m_information, 1, wxEXPAND);
    columns->Add(left, 1, wxEXPAND | wxRIGHT, 10);
    columns->Add(right, 1, wxEXPAND);
    top->Add(columns, 1, wxEXPAND | wxALL, 10);

    auto* creation = new wxStaticBoxSizer(wxVERTICAL, this, "Create &New Plugin Project");
    wxWindow* box = creation->GetStaticBox();
    // Three columns: label, field, button. A row without a button needs a zero spacer as its third
    // cell, or the next row's label would move up into it.
    auto* grid = new wxFlexGridSizer(3, 5, 8);
    grid->AddGrowableCol(1);
    m_name = new wxTextCtrl(box, kNameId, "");
    grid->Add(new wxStaticText(box, wxID_ANY, "Plugin n&ame:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_name, 1, wxEXPAND);
    grid->AddSpacer(0);
    m_projectsFolder = new wxTextCtrl(box, kProjectsFolderId, Platform::PathToWx(projectsFolder));
    grid->Add(new wxStaticText(box, wxID_ANY, "P&lugin projects folder:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_projectsFolder, 1, wxEXPAND);
    grid->Add(new wxButton(box, kBrowseId, "Browse"));
    m_type = new wxChoice(box, kTypeId);
    // The type code travels in the entry's client data, so OnCreate does not depend on the order
    // of the entries. Selecting entry 0 below ensures there is client data to read.
    m_type->Append("CMake project", reinterpret_cast<void*>(std::intptr_t{kPluginProjectAllFiles}));
    m_type->Append("Plug-in sources only", reinterpret_cast<void*>(std::intptr_t{kPluginProjectSourcesOnly}));
    m_type->SetSelection(0);
    grid->Add(new wxStaticText(box, wxID_ANY, "Project &type:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_type);
    grid->AddSpacer(0);
    m_target = new wxStaticText(box, kTargetId, "");
    grid->Add(new wxStaticText(box, wxID_ANY, "Project &will be created in:"));
    grid->Add(m_target, 1, wxEXPAND);
    grid->Add(new wxButton(box, kCreateId, "&Create"));
    creation->Add(grid, 0, wxEXPAND | wxALL, 6);
    top->Add(creation, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    // OK and Cancel have no handler here: wxDialog itself closes on these two ids.
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    // The index counts over both lists: if plug-ins 0 and 2 are loaded and 1 is not, the rows of
    // m_list carry 0 and 2 and the single row of m_notLoaded carries 1.
    for (std::size_t i = 0; i < m_plugins.size(); ++i)
        (m_plugins[i]->IsLoaded() ? m_list : m_notLoaded)
            ->Append(wxString::FromUTF8(PluginManagerTexts::ListLine(*m_plugins[i])),
                     reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
    // Hidden before the sizer is fitted, so that an empty second list takes no room.
    m_notLoadedLabel->Show(!m_notLoaded->IsEmpty());
    m_notLoaded->Show(!m_notLoaded->IsEmpty());
    SetSizerAndFit(top);
    if (!m_list->IsEmpty())
        m_list->SetSelection(0);
    else if (!m_notLoaded->IsEmpty())
        m_notLoaded->SetSelection(0);
    ShowSelectedInformation();
    UpdateTargetFolder();
    // The name starts empty and OnChangeText is not bound yet, so the button's first state is set
    // by hand.
    FindWindow(kCreateId)->Enable(false);

    Bind(wxEVT_LISTBOX, &CPluginManagerDialog::OnSelchangePlugins, this, kPluginsId);
    Bind(wxEVT_LISTBOX, &CPluginManagerDialog::OnSelchangePlugins, this, kNotLoadedId);
    Bind(wxEVT_TEXT, &CPluginManagerDialog::OnChangeText, this, kNameId);
    Bind(wxEVT_TEXT, &CPluginManagerDialog::OnChangeText, this, kProjectsFolderId);
    Bind(wxEVT_BUTTON, &CPluginManagerDialog::OnBrowse, this, kBrowseId);
    Bind(wxEVT_BUTTON, &CPluginManagerDialog::OnCreate, this, kCreateId);
}

// Looks at m_list first and at m_notLoaded only when nothing is selected there. With no selection
// in either, the box keeps its text.
void CPluginManagerDialog::ShowSelectedInformation()
{
    wxListBox* list = m_list->GetSelection() != wxNOT_FOUND ? m_list : m_notLoaded;
    const int selection = list->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const auto index =
        static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(list->GetClientData(selection)));
    if (index < m_plugins.size())
        m_information->SetValue(wxString::FromUTF8(PluginManagerTexts::Information(*m_plugins[index])));
}

// The other list must be cleared before the refresh: a selection left in m_list would win over the
// row just clicked in m_notLoaded.
void CPluginManagerDialog::OnSelchangePlugins(wxCommandEvent& event)
{
    // One plug-in is selected at a time, in either list.
    (event.GetId() == kPluginsId ? m_notLoaded : m_list)->SetSelection(wxNOT_FOUND);
    ShowSelectedInformation();
}

// The label is only a preview: OnCreate passes on the folder and the name themselves, not this
// text.
void CPluginManagerDialog::UpdateTargetFolder()
{
    m_target->SetLabel(wxString::FromUTF8(PluginManagerTexts::TargetFolder(
        Platform::PathFromWx(m_projectsFolder->GetValue()), m_name->GetValue().utf8_string())));
}

void CPluginManagerDialog::OnChangeText(wxCommandEvent&)
{
    UpdateTargetFolder();
    // Only the name decides; an empty projects folder does not disable the button.
    FindWindow(kCreateId)->Enable(!m_name->GetValue().empty());
}

void CPluginManagerDialog::OnBrowse(wxCommandEvent&)
{
    const std::string picked = BrowseForFolder(this, "Select Folder for All Plugin Projects",
                                               Platform::PathFromWx(m_projectsFolder->GetValue()));
    // An empty result leaves the field alone. SetValue raises wxEVT_TEXT, so OnChangeText
    // refreshes the target label without a call here.
    if (!picked.empty())
        m_projectsFolder->SetValue(Platform::PathToWx(picked));
}

void CPluginManagerDialog::OnCreate(wxCommandEvent&)
{
    // Calling an empty std::function would throw, so a dialog given none ignores the button.
    if (m_name->GetValue().empty() || !m_create)
        return;
    const int type =
        static_cast<int>(reinterpret_cast<std::intptr_t>(m_type->GetClientData(m_type->GetSelection())));
    m_create(Platform::PathFromWx(m_projectsFolder->GetValue()), m_name->GetValue().utf8_string(), type);
}
