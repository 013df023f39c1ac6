#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filehistory.h>

// The recent-file list. Entries hold each file's path byte for byte (Platform::PathToWx), so that an
// entry opens the file it names; the menus show the names as the program shows every file name
// (Platform::ShownFileName): a name that is not UTF-8 text reads as Windows-1252, not as the toolkit's
// private marks. Labels are "&<n> <name>", the name alone when the file lies in the folder of the first
// entry, else its whole path. The list is written to the settings when it changes (KeepWrittenIn).
class CRecentFiles : public wxFileHistory
{
public:
    CRecentFiles(std::size_t maxFiles, wxWindowID firstId);

    void AddFileToHistory(const wxString& file) override;
    void RemoveFileFromHistory(std::size_t i) override;
    void AddFilesToMenu() override;
    void AddFilesToMenu(wxMenu* menu) override;
    void Load(const wxConfigBase& config) override;

    // The label of entry i (0-based) as the menus show it.
    wxString GetLabel(std::size_t i) const;

    // From now on every change of the list is written into config's group at once and flushed to its
    // file, so that no way of ending the program loses it; null stops it. The config must outlive the
    // list or be detached first.
    void KeepWrittenIn(wxConfigBase* config, const wxString& group);

private:
    // Writes the list into the config kept (KeepWrittenIn), then flushes it.
    void WriteToConfig();

    wxConfigBase* m_config = nullptr;
    wxString m_group;
    // Sets the label of every entry in every menu that lists them.
    void Relabel();
};
