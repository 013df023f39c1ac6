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
        return "The plug-in " + plugin.GetFileLabel() + " could not be loaded:\r\n\r\n" +
               plugin.GetErrorText();
    if (plugin.GetErrorText().empty() || plugin.GetOperationCount() != 0)
        return plugin.GetInformation();
    // A plug-in refused for its interface version is loaded, yet offers nothing: the reason is said here.
    std::string text = plugin.GetInformation();
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text + (text.empty() ? "" : "\r\n\r\n") + "It offers no operations:\r\n" + plugin.GetErrorText();
}

std::string TargetFolder(const std::string& projectsFolder, const std::string& projectName)
{
    return WithSlash(WithSlash(projectsFolder) + SafePluginProjectName(projectName));
}

} // namespace PluginManagerTexts
