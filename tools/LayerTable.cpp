/*
 * Turns the text of a layer table into ordered floors and looks paths up in them. ReadLayerTable
 * loads the file and hands its text to ParseLayerTable, which strips comments, has ParseFloor
 * check each line and refuses a folder repeated anywhere in the table. Floors are stored in line
 * order, so an index in the vector is the floor number that Place returns.
 */
#include "tools/LayerTable.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace
{

const std::string kMutual = "(mutual)";

// True when `folder` is a whole-component prefix of `path` (or equal to it).
bool IsPrefixFolder(const std::string& folder, const std::string& path)
{
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// A folder must be a plain relative path: no leading or doubled '/', no "." or ".." component.
bool IsPlainFolder(const std::string& folder)
{
    // The trailing slash needs its own test, because getline yields no empty last part for "a/".
    if (folder.empty() || folder.front() == '/' || folder.back() == '/')
        return false;
    std::istringstream parts(folder);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..")
            return false;
    return true;
}

// Splits one table line (comment already removed) into a floor; returns false with a message on a bad token.
bool ParseFloor(const std::string& line, CLayerFloor& floor, std::string& why)
{
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;)
        tokens.push_back(word);
    // Taken off before the folder loop, so a "(mutual)" left elsewhere on the line is refused
    // there.
    if (!tokens.empty() && tokens.back() == kMutual)
    {
        floor.mutual = true;
        tokens.pop_back();
        if (tokens.empty())
        {
            why = "\"(mutual)\" marks a line without folders";
            return false;
        }
    }
    for (std::string& token : tokens)
    {
        if (token.front() == '(')
        {
            why = "\"" + token + "\" is not a folder; only a final \"(mutual)\" may follow the folders";
            return false;
        }
        // Drops one trailing slash, so "a/" and "a" count as the same folder when duplicates are
        // sought; "a//" keeps a slash and is refused, as is "/" alone.
        if (token.size() > 1 && token.back() == '/')
            token.pop_back();
        if (!IsPlainFolder(token))
        {
            why = "\"" + token + "\" is not a plain relative folder path";
            return false;
        }
        floor.folders.push_back(token);
    }
    return true;
}

} // namespace

bool CLayerTable::Place(const std::string& relativePath, CLayerPlace& place) const
{
    // The empty folder and floor -1 stand for no match yet. Only a longer folder replaces the best
    // one: with "a" on floor 0 and "a/b" on floor 2, "a/b/c.h" lands on floor 2.
    CLayerPlace best;
    for (int index = 0; index < static_cast<int>(floors.size()); ++index)
        for (const std::string& folder : floors[index].folders)
            if (folder.size() > best.folder.size() && IsPrefixFolder(folder, relativePath))
                best = CLayerPlace{folder, index};
    if (best.floor < 0)
        return false;
    place = best;
    return true;
}

std::vector<std::string> CLayerTable::TopFolders() const
{
    std::set<std::string> tops;
    for (const CLayerFloor& floor : floors)
        for (const std::string& folder : floor.folders)
            tops.insert(folder.substr(0, folder.find('/')));
    return {tops.begin(), tops.end()};
}

bool ParseLayerTable(const std::string& text, const std::string& name, CLayerTable& table, std::string& error)
{
    CLayerTable parsed;
    std::set<std::string> seen;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        // Without a '#', find gives npos, and erase at npos would throw; the line's size makes it
        // erase nothing.
        line.erase(std::min(line.find('#'), line.size()));
        CLayerFloor floor;
        std::string why;
        if (!ParseFloor(line, floor, why))
        {
            error = name + ":" + std::to_string(number) + ": " + why + ".";
            return false;
        }
        for (const std::string& folder : floor.folders)
            if (!seen.insert(folder).second)
            {
                error = name + ":" + std::to_string(number) + ": folder \"" + folder + "\" is listed twice.";
                return false;
            }
        // Blank and comment-only lines add no floor, so they shift no floor number, though they
        // still count in the line numbers of messages.
        if (!floor.folders.empty())
            parsed.floors.push_back(std::move(floor));
    }
    table = std::move(parsed);
    return true;
}

bool ReadLayerTable(const std::filesystem::path& path, CLayerTable& table, std::string& error)
{
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code))
    {
        error = path.string() + ": the layer table is missing (no such file).";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    // An empty file sets failbit on `text`, not on `in`, so it parses as a table without floors.
    if (!in || in.bad())
    {
        error = path.string() + ": the layer table cannot be read.";
        return false;
    }
    return ParseLayerTable(text.str(), path.string(), table, error);
}
