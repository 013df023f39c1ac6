#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include "frame/OpenConfigurationFile.h"

#include <filesystem>
#include <vector>

namespace
{

// Takes wx's messages of warning level and above while it is the active log target.
class CCollectingLog : public wxLog
{
public:
    std::vector<std::string> messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& /*info*/) override
    {
        if (level <= wxLOG_Warning)
            messages.push_back(message.utf8_string());
    }
};

// The messages of the assertions wx's parser raises while a file is read (a line "=value" has an empty
// name): such a file is unreadable too, and no assertion box may stop the start-up.
std::vector<std::string>* g_assertions = nullptr;

void CollectAssertion(const wxString& /*file*/, int /*line*/, const wxString& /*func*/,
                      const wxString& /*cond*/, const wxString& /*msg*/)
{
    if (g_assertions != nullptr)
        g_assertions->push_back("a line the settings reader cannot take, such as a value without a name");
}

std::unique_ptr<wxFileConfig> MakeConfig(const std::string& path, std::vector<std::string>& messages)
{
    CCollectingLog collecting;
    wxLog* previous = wxLog::SetActiveTarget(&collecting);
    g_assertions = &collecting.messages;
    const wxAssertHandler_t previousHandler = wxSetAssertHandler(CollectAssertion);
    auto config = std::make_unique<wxFileConfig>("Tessorel", "Osvo", wxString::FromUTF8(path), wxEmptyString,
                                                 wxCONFIG_USE_LOCAL_FILE);
    wxSetAssertHandler(previousHandler);
    g_assertions = nullptr;
    wxLog::SetActiveTarget(previous);
    config->SetExpandEnvVars(false);
    messages = std::move(collecting.messages);
    return config;
}

// A name beside path that no file has yet.
std::string FreeAsideName(const std::string& path)
{
    std::string aside = path + ".unreadable";
    for (int n = 2; std::filesystem::exists(aside) && n < 1000; ++n)
        aside = path + ".unreadable-" + std::to_string(n);
    return aside;
}

} // namespace

COpenedConfiguration OpenConfigurationFile(const std::string& path)
{
    COpenedConfiguration opened;
    std::vector<std::string> messages;
    opened.config = MakeConfig(path, messages);
    if (messages.empty())
        return opened;
    const std::string cause = messages.front();
    // The garbage must not be written back: the object that holds it goes without flushing.
    opened.config->DisableAutoSave();
    opened.config.reset();
    const std::string aside = FreeAsideName(path);
    std::error_code renameError;
    std::filesystem::rename(path, aside, renameError);
    opened.notice = "The settings file \"" + path + "\" could not be read (" + cause +
                    "), so the default settings are used.";
    if (renameError)
    {
        // The file stays as it is and the program works on defaults held only in memory.
        opened.notice += " The unreadable file could not be moved aside (" + renameError.message() +
                         "), so settings changed now are not kept.";
        wxStringInputStream empty(wxString{});
        opened.config = std::make_unique<wxFileConfig>(empty);
        opened.config->SetExpandEnvVars(false);
        return opened;
    }
    opened.notice += " The unreadable file was kept as \"" + aside + "\".";
    std::vector<std::string> ignored;
    opened.config = MakeConfig(path, ignored);
    return opened;
}
