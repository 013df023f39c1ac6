/*
 * Builds the texts that describe plug-ins to the user from what each CPluginLibrary answers during
 * the call; no state is kept between calls. Two answers steer them: whether the plug-in is loaded
 * and whether its error text is empty. They are independent, since a loaded plug-in can still have
 * errors. The start message sorts by the same two answers, then groups plug-ins by reason so that
 * a shared cause is said once. The target folder of a new project is worked out apart from all
 * this.
 */
#include "pluginhost/PluginManagerTexts.h"

#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/PluginBundle.h"

#include <algorithm>
#include <cstdio>

namespace PluginManagerTexts
{
namespace
{
// An empty folder stays empty, as a "/" added to it would turn a relative path into one from the
// root.
std::string WithSlash(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}
} // namespace

std::string ListLine(const CPluginLibrary& plugin)
{
    if (!plugin.IsLoaded())
        return plugin.GetFileLabel() + " (not loaded)";
    const char* errors = plugin.GetErrorText().empty() ? "" : " with errors";
    return plugin.GetPluginName() + " (" + plugin.GetFileLabel() + errors + ")";
}

std::string Information(const CPluginLibrary& plugin)
{
    if (!plugin.IsLoaded())
        return "Plugin file: " + plugin.GetFileLabel() + "\r\nNot loaded, so Custom Plugins offers nothing of it:\r\n" +
               plugin.GetErrorText();
    // A version of 257 reads "0x101"; %x takes an unsigned value, hence the cast.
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
    // Errors alone do not add the second part: a plug-in with errors that still has 3 operations
    // shows just its information.
    if (plugin.GetErrorText().empty() || plugin.GetOperationCount() != 0)
        return plugin.GetInformation();
    // A plug-in refused for its interface version is loaded, yet offers nothing: the reason is said here.
    std::string text = plugin.GetInformation();
    // For a text of nothing but line ends, find_last_not_of gives npos, npos + 1 wraps to 0 and
    // everything is erased, so no blank line is put in front below.
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text + (text.empty() ? "" : "\r\n\r\n") + "It offers no operations:\r\n" + plugin.GetErrorText();
}

namespace
{
// The load errors without their first line where it only says that the plug-in's file was not loaded: the
// reason, which plug-ins refused together (as by their folder) share.
std::string ReasonOf(const CPluginLibrary& plugin)
{
    const std::string& errors = plugin.GetErrorText();
    const std::size_t end = errors.find("\r\n");
    // The prefix test must come first: it guarantees 17 characters without a line end, so end - 16
    // cannot wrap. The 16 is the length of " was not loaded:" and must change with it. "The
    // plug-in file a.so was not loaded:\r\nX" gives "X".
    if (errors.rfind("The plug-in file ", 0) == 0 && end != std::string::npos &&
        errors.compare(end - 16, 16, " was not loaded:") == 0)
        return errors.substr(end + 2);
    return errors;
}

// Plug-ins by their reason, in the order met: the labels of each and the errors said for them (all of
// them for one plug-in, the shared reason for several).
struct SReasonGroup
{
    std::string labels;
    std::string errors;
    std::string reason;
    int count = 0;
};

std::string ListGroups(const std::vector<SReasonGroup>& groups)
{
    std::string text;
    // The full errors may open with a line naming one file, which would be wrong above several
    // labels, so a larger group shows the reason alone.
    for (const SReasonGroup& group : groups)
        text += "\r\n" + group.labels + ":\r\n" + (group.count == 1 ? group.errors : group.reason);
    return text;
}
} // namespace

std::string NotLoadedAtStart(const std::vector<std::unique_ptr<CPluginLibrary>>& plugins)
{
    std::vector<SReasonGroup> groups[2]; // not loaded; loaded with errors
    int counts[2] = {0, 0};
    for (const std::unique_ptr<CPluginLibrary>& plugin : plugins)
    {
        if (plugin->IsLoaded() && plugin->GetErrorText().empty())
            continue;
        const int kind = plugin->IsLoaded() ? 1 : 0;
        ++counts[kind];
        const std::string reason = ReasonOf(*plugin);
        std::vector<SReasonGroup>& list = groups[kind];
        auto found =
            std::find_if(list.begin(), list.end(), [&](const SReasonGroup& g) { return g.reason == reason; });
        // The errors kept are those of the group's first plug-in, enough because ListGroups uses
        // them only at a count of 1. The insertion can move the elements, so found is set again
        // from its result.
        if (found == list.end())
            found = list.insert(list.end(), SReasonGroup{{}, plugin->GetErrorText(), reason, 0});
        found->labels += (found->count++ == 0 ? "" : ", ") + plugin->GetFileLabel();
    }
    if (counts[0] + counts[1] == 0)
        return {};
    std::string text;
    if (counts[0] != 0)
        text += std::string(counts[0] == 1 ? "A plug-in was" : std::to_string(counts[0]) + " plug-ins were") +
                " not loaded, so " + (counts[0] == 1 ? "its operations are" : "their operations are") +
                " not offered under Custom Plugins:\r\n" + ListGroups(groups[0]);
    if (counts[1] != 0)
        text += std::string(text.empty() ? "" : "\r\n") +
                (counts[1] == 1
                     ? "A plug-in was loaded with errors; what it offers is"
                     : std::to_string(counts[1]) + " plug-ins were loaded with errors; what they offer is") +
                " under Custom Plugins:\r\n" + ListGroups(groups[1]);
    return text + "\r\nTools > Plugin Manager... keeps these details.";
}

std::string TargetFolder(const std::string& projectsFolder, const std::string& projectName)
{
    // With an empty safe name the inner path already ends in "/" and is returned as it is: "p"
    // gives "p/".
    return WithSlash(WithSlash(projectsFolder) + SafePluginProjectName(projectName));
}

} // namespace PluginManagerTexts
