#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/config.h>

#include "views/UnfinishedMovies.h"

#include "platform/FileWriteLock.h"
#include "platform/Reporter.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <signal.h>
#include <unistd.h>

namespace
{

const char kGroup[] = "/Unfinished Movies";

// The name and state letter of a process from /proc/<pid>/stat ("<pid> (<name>) <state> ..."); false
// when the system gives none.
bool ReadProcessStat(long pid, std::string& name, char& state)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= line.size())
        return false;
    name = line.substr(open + 1, close - open - 1);
    state = line[close + 2];
    return true;
}

// Whether the copy of the program that wrote an entry still runs: a process of that number lives and, where
// the system names processes, it is no zombie awaiting its parent (a copy just killed) and bears this
// program's name (the number may since have gone to another program).
bool ProcessRuns(long pid)
{
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return true;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    std::string name;
    std::string own;
    char state = 0;
    char ownState = 0;
    if (!ReadProcessStat(static_cast<long>(::getpid()), own, ownState))
        return true;
    if (!ReadProcessStat(pid, name, state))
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    return state != 'Z' && name == own;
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
        // A recording running now (another copy's, taken over after the killed one) holds the file's lock:
        // the file is that recording's, not a leftover.
        std::error_code error;
        if (!path.empty() && std::filesystem::exists(path, error) && !Platform::FindLockHolder(path).held)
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
