/*
 * Each override lets wxFileHistory change the list or the menus first, then replaces the base
 * class's labels through Relabel. Adding and removing an entry also end in WriteToConfig, while
 * Load does not, since what it read is already stored.
 */
#include "frame/CRecentFiles.h"

#include "platform/wx/ChosenFilePaths.h"

#include <wx/config.h>
#include <wx/filename.h>

CRecentFiles::CRecentFiles(std::size_t maxFiles, wxWindowID firstId) : wxFileHistory(maxFiles, firstId)
{
}

void CRecentFiles::AddFileToHistory(const wxString& file)
{
    wxFileHistory::AddFileToHistory(file);
    Relabel();
    WriteToConfig();
}

void CRecentFiles::RemoveFileFromHistory(std::size_t i)
{
    wxFileHistory::RemoveFileFromHistory(i);
    Relabel();
    WriteToConfig();
}

void CRecentFiles::KeepWrittenIn(wxConfigBase* config, const wxString& group)
{
    m_config = config;
    m_group = group;
}

void CRecentFiles::WriteToConfig()
{
    if (m_config == nullptr)
        return;
    // Save writes below the config's current path, so the group is entered only for that call and
    // the earlier path is restored for other users of the same config.
    const wxString path = m_config->GetPath();
    m_config->SetPath(m_group);
    Save(*m_config);
    m_config->SetPath(path.empty() ? wxString("/") : path);
    m_config->Flush();
}

void CRecentFiles::AddFilesToMenu()
{
    wxFileHistory::AddFilesToMenu();
    Relabel();
}

void CRecentFiles::AddFilesToMenu(wxMenu* menu)
{
    wxFileHistory::AddFilesToMenu(menu);
    Relabel();
}

void CRecentFiles::Load(const wxConfigBase& config)
{
    wxFileHistory::Load(config);
    Relabel();
}

wxString CRecentFiles::GetLabel(std::size_t i) const
{
    if (i >= GetCount())
        return {};
    const wxFileName file(GetHistoryFile(i));
    // With entries /a/x.ply, /a/y.ply and /b/z.ply the labels are "&1 x.ply", "&2 y.ply" and "&3
    // /b/z.ply".
    const wxString firstFolder = wxFileName(GetHistoryFile(0)).GetPath();
    wxString shown = Platform::ShownFileName(
        file.HasName() && file.GetPath() == firstFolder ? file.GetFullName() : file.GetFullPath());
    // '&' marks the menu's mnemonic: a name's own is doubled.
    shown.Replace("&", "&&");
    return wxString::Format("&%zu %s", i + 1, shown);
}

void CRecentFiles::Relabel()
{
    for (wxList::compatibility_iterator node = GetMenus().GetFirst(); node != nullptr; node = node->GetNext())
    {
        auto* menu = static_cast<wxMenu*>(node->GetData());
        for (std::size_t i = 0; i < GetCount(); ++i)
            if (menu->FindItem(GetBaseId() + static_cast<int>(i)) != nullptr)
                menu->SetLabel(GetBaseId() + static_cast<int>(i), GetLabel(i));
    }
}
