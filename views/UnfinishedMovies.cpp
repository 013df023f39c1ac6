#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/config.h>

#include "views/UnfinishedMovies.h"

#include "platform/Reporter.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <signal.h>
#include <unistd.h>

namespace
{

const char kGroup[] = "/Unfinished Movies";

bool ProcessRuns(long pid)
{
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// "<process>-<n>" of an entry name; 0 when it has another form.
long ProcessOf(const wxString& entry)
{
    long pid = 0;
    return entry.BeforeFirst('-').ToLong(&pid) ? pid : 0;
}

std::string SizeText(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error)
        return std::string();
    char text[32];
    std::snprintf(text, sizeof text, " (%.1f MB)", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

} // namespace

std::string RememberUnfinishedMovie(wxConfigBase& config, const std::string& partialPath)
{
    const wxString old = config.GetPath();
    config.SetPath(kGroup);
    wxString entry;
    for (int n = 1; entry.empty() || config.HasEntry(entry); ++n)
        entry = wxString::Format("%ld-%d", static_cast<long>(::getpid()), n);
    config.Write(entry, wxString::FromUTF8(partialPath));
    config.SetPath(old);
    config.Flush();
    return entry.utf8_string();
}

void ForgetUnfinishedMovie(wxConfigBase& config, const std::string& entry)
{
    if (entry.empty())
        return;
    config.DeleteEntry(wxString(kGroup) + "/" + wxString::FromUTF8(entry), true);
    config.Flush();
}

std::vector<std::string> CollectUnfinishedMovies(wxConfigBase& config)
{
    std::vector<std::string> files;
    if (!config.HasGroup(kGroup))
        return files;
    const wxString old = config.GetPath();
    config.SetPath(kGroup);
    std::vector<wxString> ended;
    wxString entry;
    long index = 0;
    for (bool more = config.GetFirstEntry(entry, index); more; more = config.GetNextEntry(entry, index))
    {
        if (!ProcessRuns(ProcessOf(entry)))
            ended.push_back(entry);
    }
    for (const wxString& name : ended)
    {
        const std::string path = config.Read(name, wxString()).utf8_string();
        std::error_code error;
        if (!path.empty() && std::filesystem::exists(path, error))
            files.push_back(path);
        config.DeleteEntry(name, false);
    }
    const bool none = config.GetNumberOfEntries(false) == 0;
    config.SetPath(old);
    if (none)
        config.DeleteGroup(kGroup);
    if (!ended.empty())
        config.Flush();
    return files;
}

void ReportUnfinishedMovies(wxConfigBase& config)
{
    const std::vector<std::string> files = CollectUnfinishedMovies(config);
    if (files.empty())
        return;
    std::string list;
    for (const std::string& file : files)
        list += "\n" + file + SizeText(file);
    const bool one = files.size() == 1;
    const std::string text = std::string("The program ended while it recorded a movie, so ") +
                             (one ? "this movie was" : "these movies were") + " not finished:\n" + list +
                             "\n\n" + (one ? "This file holds" : "These files hold") +
                             " the frames taken before the end. Remove " + (one ? "it" : "them") +
                             "? (No keeps " + (one ? "it" : "them") + "; " + (one ? "it is" : "they are") +
                             " not named again.)";
    if (Platform::ShowMessage(text, "Unfinished movies", Platform::MessageButtons::YesNo,
                              Platform::MessageIcon::Question) != Platform::MessageAnswer::Yes)
        return;
    std::string kept;
    for (const std::string& file : files)
    {
        std::error_code error;
        if (!std::filesystem::remove(file, error) && error)
            kept += "\n" + file + " (" + error.message() + ")";
    }
    if (!kept.empty())
        Platform::ShowMessage("These files could not be removed:" + kept, "Unfinished movies",
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
}
