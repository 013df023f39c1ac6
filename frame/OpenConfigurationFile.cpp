#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include "frame/OpenConfigurationFile.h"

#include "frame/CMergingFileConfig.h"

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

std::unique_ptr<CMergingFileConfig> MakeConfig(const std::string& path, std::vector<std::string>& messages)
{
    CCollectingLog collecting;
    wxLog* previous = wxLog::SetActiveTarget(&collecting);
    g_assertions = &collecting.messages;
    const wxAssertHandler_t previousHandler = wxSetAssertHandler(CollectAssertion);
    auto config = std::make_unique<CMergingFileConfig>(path);
    wxSetAssertHandler(previousHandler);
    g_assertions = nullptr;
    wxLog::SetActiveTarget(previous);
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
    std::unique_ptr<CMergingFileConfig> config = MakeConfig(path, messages);
    std::vector<std::string> repeated;
    std::erase_if(messages,
                  [&repeated](const std::string& message)
                  {
                      if (message.find("appears more than once") == std::string::npos &&
                          message.find("was first found at line") == std::string::npos)
                          return false;
                      repeated.push_back(message);
                      return true;
                  });
    if (messages.empty())
    {
        // A key written twice (a hand edit, a merge) leaves the file readable: the last value holds.
        if (!repeated.empty())
            opened.notice =
                "The settings file \"" + path + "\" gives a setting more than once (" + repeated.front() +
                (repeated.size() > 1 ? ", and more" : "") +
                "). The last value given was used for each; the other settings were read as they are.";
        opened.config = std::move(config);
        return opened;
    }
    const std::string cause = messages.front();
    // The garbage must not be written back: the object that holds it goes without flushing.
    config->Abandon();
    config.reset();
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
