#pragma once

#include <wx/fileconf.h>

#include "toolbox/MergeSettingsChanges.h"

#include <string>

// The program's configuration file, written so that several copies of the program and hand edits can
// share it: Flush writes only the entries this copy changed since it last wrote, into the file's text as
// it is on disk at that moment (EditSettingsText: the lines of other entries, comments and blank lines stay
// as they are), and nothing when it changed none. A file reached
// through a symbolic link is written at the link's target, so the link stays. The file is replaced as a
// whole (WriteWholeFile): a failed write leaves it as it was, and says so once, until a write succeeds
// again. The destructor flushes like wx's own file configuration.
class CMergingFileConfig : public wxFileConfig
{
public:
    // Reads path like wxFileConfig's local file ("Tessorel" of "Osvo"); environment variables are not
    // expanded.
    explicit CMergingFileConfig(const std::string& path);
    ~CMergingFileConfig() override;

    bool Flush(bool currentOnly = false) override;

    // Every entry of a configuration under its full key.
    static SettingsEntries GetEntries(wxFileConfig& config);

    // Stops every write of this object (a file that could not be read is never written back).
    void Abandon() { m_abandoned = true; }

private:
    std::string m_path;
    SettingsEntries m_baseline;
    bool m_abandoned = false;
    bool m_failureSaid = false;
};
