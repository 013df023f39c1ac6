#pragma once

#include <memory>
#include <string>
#include <vector>

class CPluginLibrary;

// The texts of the plug-in manager.
namespace PluginManagerTexts
{

// One line of the plug-in lists: "<name> (<file label>)", " with errors" before the ")" when the load
// found problems. The name is what the plug-in answers now. A plug-in that was not loaded has no name:
// "<file label> (not loaded)".
std::string ListLine(const CPluginLibrary& plugin);

// The information shown for a plug-in: its version in hexadecimal, display name, information text, the
// helper libraries it runs from their own files (CPluginLibrary::GetHelperFiles) and, when there are any,
// its load errors. For a plug-in that was not loaded: "Plugin file: <file label>", that it was not loaded
// and its load errors (the reason).
std::string Information(const CPluginLibrary& plugin);

// What the plug-in's "Information..." menu entry shows: its information text; for one that offers no
// operation for a reason its load errors give (as one refused for its interface version), then "It offers
// no operations:" and those errors; for a plug-in that did not load, which has no information, its load
// errors (which begin by saying that its file was not loaded).
std::string InformationEntry(const CPluginLibrary& plugin);

// What the program says once at start about the plug-ins that did not load cleanly: those not loaded
// (refused by the plug-in folder's scan, by the rule for code, or by the system's loader), then those
// loaded with errors (a missing export, an unknown interface version); each by its file label with its
// load errors, plug-ins with the same errors together, then where the details stay (Tools > Plugin
// Manager...). "" when every plug-in loaded cleanly.
std::string NotLoadedAtStart(const std::vector<std::unique_ptr<CPluginLibrary>>& plugins);

// Where a new plug-in project is written: the projects folder, a "/" when it has none at its end, then
// the project's safe name and "/" (nothing when the name has no letter or digit).
std::string TargetFolder(const std::string& projectsFolder, const std::string& projectName);

} // namespace PluginManagerTexts
