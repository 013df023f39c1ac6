#include "project/FormatExportSummary.h"

#include "project/CExportParameters.h"

#include "landmarks/CPrimitiveSelection.h"
#include "toolbox/Windows1252ToUtf8.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace
{

std::string FormatName(int code)
{
    switch (code)
    {
    case CExportParameters::kPly:
        return "PLY models";
    case CExportParameters::kStl:
        return "STL models";
    case CExportParameters::kObj:
        return "OBJ models";
    case CExportParameters::kCorrespondences:
        return "Correspondences (.corr)";
    case CExportParameters::kNtsys:
        return "NTsys landmark points (.dta)";
    case CExportParameters::kPoints:
        return "Raw landmark points (.pts)";
    case CExportParameters::kDataFile:
        return "Data files";
    case CExportParameters::kProjectCopy:
        return "Project copy (.tess)";
    case CExportParameters::kDimensions:
        return "Dimension points (.dims)";
    default:
        return "Other files";
    }
}

// The place of a format in the export dialog's list.
int Rank(int code)
{
    static const int kOrder[] = {CExportParameters::kProjectCopy,
                                 CExportParameters::kPly,
                                 CExportParameters::kStl,
                                 CExportParameters::kObj,
                                 CExportParameters::kCorrespondences,
                                 CExportParameters::kNtsys,
                                 CExportParameters::kPoints,
                                 CExportParameters::kDimensions,
                                 CExportParameters::kDataFile};
    const auto found = std::find(std::begin(kOrder), std::end(kOrder), code);
    return static_cast<int>(found - std::begin(kOrder));
}

// The entries grouped by format, in the order of the export dialog's list; within a format as given.
std::vector<std::pair<int, std::vector<std::string>>>
Group(const std::vector<std::pair<int, std::string>>& entries, bool fileNames)
{
    std::map<int, std::pair<int, std::vector<std::string>>> groups;
    for (const auto& [code, text] : entries)
    {
        auto& group = groups[Rank(code)];
        group.first = code;
        group.second.push_back(fileNames ? std::filesystem::path(text).filename().string() : text);
    }
    std::vector<std::pair<int, std::vector<std::string>>> ordered;
    for (auto& [rank, group] : groups)
        ordered.push_back(std::move(group));
    return ordered;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// True when an NTSys or ".pts" file was written.
bool WrotePointFiles(const CExportParameters& p)
{
    return std::any_of(p.written.begin(), p.written.end(),
                       [](const std::pair<int, std::string>& file) {
                           return file.first == CExportParameters::kNtsys ||
                                  file.first == CExportParameters::kPoints;
                       });
}

// The folder as the user reads it (a name that is not UTF-8 read as Windows-1252).
std::string ShownFolder(const std::string& folder)
{
    bool converted = false;
    return folder.empty() ? std::string("the current folder") : Utf8OrWindows1252(folder, converted);
}

// The rows of the NTSys file: "3 specimens", or with the atlas added "4 specimens: the atlas \"a\" first,
// then the 3 chosen".
std::string NtsysRows(const CExportParameters& p)
{
    const int n = p.ntsysSpecimens;
    std::string text = std::to_string(n) + (n == 1 ? " specimen" : " specimens");
    if (!p.ntsysAddedAtlas.empty())
        text +=
            ": the atlas \"" + p.ntsysAddedAtlas + "\" first, then the " + std::to_string(n - 1) + " chosen";
    return text;
}

// What was written: "No file was written." or the count, the folder and the files by format.
std::string WrittenFiles(const CExportParameters& p)
{
    if (p.written.empty())
        return "No file was written.";
    std::string text = std::to_string(p.written.size()) +
                       (p.written.size() == 1 ? " file was" : " files were") + " written into " +
                       ShownFolder(p.folder) + ":";
    for (const auto& [code, names] : Group(p.written, true))
    {
        text += "\r\n" + FormatName(code) + ": " + Join(names);
        // One file of many rows: the closing words count the rows written, and name the atlas's row when
        // the export added it to the specimens chosen.
        if (code == CExportParameters::kNtsys && p.ntsysSpecimens > 0)
            text += " (" + NtsysRows(p) + ")";
    }
    return text;
}

} // namespace

std::string FormatExportSummary(const CExportParameters& p)
{
    // A stopped run says so and what it wrote; the findings describe an export that did not finish.
    if (p.stopped)
        return "The export was stopped. " + WrittenFiles(p);
    std::string text = WrittenFiles(p);
    if (!p.notWritten.empty())
    {
        text += "\r\n\r\nNot written:";
        for (const auto& [code, reasons] : Group(p.notWritten, false))
            text += "\r\n" + FormatName(code) + ": " + Join(reasons) + ".";
    }
    const auto leftOut = Group(p.leftOut, false);
    if (!leftOut.empty())
    {
        text += "\r\n\r\nLeft out:";
        for (const auto& [code, names] : leftOut)
            text += "\r\n" + FormatName(code) + ": " + Join(names);
    }
    if (!p.leftOutLandmarks.empty())
    {
        text += "\r\n\r\nLandmarks left out of every specimen's points (not paired in every specimen):";
        for (const auto& [label, names] : p.leftOutLandmarks)
            text += "\r\n\t" + label + ": not paired in " + Join(names);
    }
    if (!p.offSurface.empty())
    {
        text += "\r\n\r\nLandmarks too far from their surface, written as they are:";
        for (const auto& [name, count] : p.offSurface)
            text += "\r\n\t" + name + ": " + std::to_string(count) + (count == 1 ? " point" : " points");
    }
    if (WrotePointFiles(p) && p.selection != nullptr && !p.selection->flexiblePatches.empty())
    {
        const std::size_t n = p.selection->flexiblePatches.size();
        text += "\r\n\r\nFlexible patches: the point files hold no points of the " + std::to_string(n) +
                " flexible " + (n == 1 ? "patch" : "patches") +
                " chosen, as the point formats give flexible patches none.";
    }
    if (!p.uncalibrated.empty())
        text += "\r\n\r\nCoordinates were written uncalibrated (in model units): " + p.uncalibrated + ".";
    return text;
}
