/*
 * Walks a source tree and judges quoted includes by the floors of their two files.
 * FindLayerViolations gathers a sorted file list from the table's top folders, then places each
 * file; a placed file is read line by line, while an unplaced one only has its folder noted.
 * QuotedInclude extracts a name from a line, ResolveInclude turns it into a root-relative path,
 * and CLayerTable::Place finds that path's floor. The results gather in one local report, which
 * reaches the caller only after the last file has been read.
 */
#include "tools/FindLayerViolations.h"

#include "tools/LayerTable.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace
{

bool IsSource(const fs::path& path)
{
    // The match is case-sensitive, so "x.CPP" is passed over.
    static const std::array<std::string, 5> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
    const std::string extension = path.extension().string();
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

// Returns the quoted name of a line `  #  include "name"`, or an empty string for any other line.
std::string QuotedInclude(const std::string& line)
{
    // Clamping npos to the line's length keeps the position valid for compare, which throws when
    // the start lies beyond the end; on an exhausted line it compares an empty piece and finds no
    // match.
    const auto skipBlanks = [&line](std::size_t at)
    { return std::min(line.find_first_not_of(" \t", at), line.size()); };
    std::size_t at = skipBlanks(0);
    if (line.compare(at, 1, "#") != 0)
        return {};
    at = skipBlanks(at + 1);
    if (line.compare(at, 7, "include") != 0)
        return {};
    at = skipBlanks(at + 7);
    if (line.compare(at, 1, "\"") != 0)
        return {};
    const std::size_t close = line.find('"', at + 1);
    if (close == std::string::npos || close == at + 1)
        return {};
    return line.substr(at + 1, close - at - 1);
}

// Resolves `name` included from root-relative `fromFile`: next to the file first, then from the root.
// Returns the root-relative path of the file found, or an empty string when none is found inside the root.
std::string ResolveInclude(const fs::path& root, const std::string& fromFile, const std::string& name)
{
    // Folds the dots before the lookup: "../b/y.h" included from "a/x.cpp" becomes "b/y.h".
    const fs::path besideFile = (fs::path(fromFile).parent_path() / name).lexically_normal();
    const fs::path fromRoot = fs::path(name).lexically_normal();
    for (const fs::path& candidate : {besideFile, fromRoot})
    {
        std::error_code code;
        if (!fs::is_regular_file(root / candidate, code))
            continue;
        const std::string relative = candidate.generic_string();
        // A leading ".." survives normalization only when the path climbs out of the root, as
        // "../../y.h" from "a/x.cpp" does; such a hit ends the search without trying the second
        // candidate.
        if (candidate.is_absolute() || *candidate.begin() == "..")
            return {};
        return relative;
    }
    return {};
}

// Root-relative paths of the sources under the table's top folders, sorted.
bool ListSources(const fs::path& root, const CLayerTable& table, std::vector<std::string>& sources,
                 std::string& error)
{
    for (const std::string& top : table.TopFolders())
    {
        std::error_code code;
        if (!fs::is_directory(root / top, code))
            continue;
        fs::recursive_directory_iterator walk(root / top, code), end;
        for (; !code && walk != end; walk.increment(code))
            if (walk->is_regular_file(code) && IsSource(walk->path()))
                sources.push_back(walk->path().lexically_relative(root).generic_string());
        // A failed step also ends the walk, so the code is what tells a listing error from a
        // normal end.
        if (code)
        {
            error = (root / top).string() + ": the folder cannot be listed (" + code.message() + ").";
            return false;
        }
    }
    std::sort(sources.begin(), sources.end());
    return true;
}

// Adds the includes of one source to `report`; returns false when the file cannot be read.
bool CheckSource(const fs::path& root, const CLayerTable& table, const std::string& file,
                 const CLayerPlace& from, CLayerReport& report)
{
    std::ifstream in(root / file, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        const std::string name = QuotedInclude(line);
        const std::string target = name.empty() ? std::string() : ResolveInclude(root, file, name);
        CLayerPlace to;
        if (target.empty() || !table.Place(target, to) || to.folder == from.folder)
            continue;
        ++report.includesBetweenFolders;
        // With the including file on floor 2, a target on floor 1 passes, one on floor 3 is "up",
        // and another folder of floor 2 passes only if that floor is mutual.
        if (to.floor < from.floor || (to.floor == from.floor && table.floors[from.floor].mutual))
            continue;
        const char* kind = to.floor > from.floor ? "up" : "sideways";
        report.violations.push_back({file, number, target, from.folder, to.folder, kind});
    }
    // Reaching the end of the file sets eofbit and failbit; only badbit marks a read error.
    return !in.bad();
}

} // namespace

bool FindLayerViolations(const fs::path& root, const CLayerTable& table, CLayerReport& report,
                         std::string& error)
{
    std::error_code code;
    if (!fs::is_directory(root, code))
    {
        error = root.string() + ": the source root is not a folder.";
        return false;
    }
    std::vector<std::string> sources;
    if (!ListSources(root, table, sources, error))
        return false;
    CLayerReport found;
    std::set<std::string> unplaced;
    for (const std::string& file : sources)
    {
        CLayerPlace from;
        if (!table.Place(file, from))
        {
            // The set keeps one entry per folder, in sorted order, however many files the folder
            // holds.
            unplaced.insert(fs::path(file).parent_path().generic_string());
            continue;
        }
        if (!CheckSource(root, table, file, from, found))
        {
            error = (root / file).string() + ": the source cannot be read.";
            return false;
        }
    }
    found.unplacedFolders.assign(unplaced.begin(), unplaced.end());
    report = std::move(found);
    return true;
}
