#include "pluginhost/PluginManagerTexts.h"

#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/PluginBundle.h"

#include <cstdio>

namespace PluginManagerTexts
{
namespace
{
std::string WithSlash(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}
} // namespace

std::string ListLine(const CPluginLibrary& plugin)
{
    const char* errors = plugin.GetErrorText().empty() ? "" : " with errors";
    return plugin.GetPluginName() + " (" + plugin.GetFileLabel() + errors + ")";
}

std::string Information(const CPluginLibrary& plugin)
{
    char version[32];
    std::snprintf(version, sizeof version, "0x%x", static_cast<unsigned>(plugin.GetVersion()));
    const std::string errors =
        plugin.GetErrorText().empty() ? std::string() : "Loading errors:\r\n" + plugin.GetErrorText();
    std::string helpers;
    if (!plugin.GetHelperFiles().empty())
    {
        helpers = "Helper libraries run from their own files (to replace one while the program runs, move a "
                  "new file into its place; never copy over it):\r\n";
        for (const std::string& file : plugin.GetHelperFiles())
            helpers += file + "\r\n";
        helpers += "\r\n";
    }
    return std::string("Plugin Version: ") + version + "\r\nPlugin Name: " + plugin.GetDisplayName() +
           "\r\nPlugin information:\r\n" + plugin.GetInformation() + "\r\n\r\n" + helpers + errors + "\r\n";
}

std::string InformationEntry(const CPluginLibrary& plugin)
{
    if (!plugin.IsLoaded() && plugin.GetInformation().empty())
        return plugin.GetErrorText();
    if (plugin.GetErrorText().empty() || plugin.GetOperationCount() != 0)
        return plugin.GetInformation();
    // A plug-in refused for its interface version is loaded, yet offers nothing: the reason is said here.
    std::string text = plugin.GetInformation();
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text + (text.empty() ? "" : "\r\n\r\n") + "It offers no operations:\r\n" + plugin.GetErrorText();
}

std::string NotLoadedAtStart(const std::vector<std::unique_ptr<CPluginLibrary>>& plugins)
{
    std::string text;
    int count = 0;
    for (const std::unique_ptr<CPluginLibrary>& plugin : plugins)
        if (!plugin->IsLoaded())
        {
            ++count;
            text += "\r\n" + plugin->GetFileLabel() + ":\r\n" + plugin->GetErrorText();
        }
    if (count == 0)
        return {};
    return std::string(count == 1 ? "A plug-in was" : std::to_string(count) + " plug-ins were") +
           " not loaded, so " + (count == 1 ? "its operations are" : "their operations are") +
           " not offered under Custom Plugins:\r\n" + text +
           "\r\nCustom Plugins > Plugin Manager... keeps these details.";
}

std::string TargetFolder(const std::string& projectsFolder, const std::string& projectName)
{
    return WithSlash(WithSlash(projectsFolder) + SafePluginProjectName(projectName));
}

} // namespace PluginManagerTexts
