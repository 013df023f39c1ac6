/*
 * Loads one bundle file as text and rewrites its name and contents through an ordered list of text
 * pairs, each pair working on what the pair before it left.
 */
#include "pluginhost/CPluginBundleEntry.h"

#include <filesystem>
#include <fstream>
#include <iterator>

std::string ReplaceAllOccurrences(const std::string& text, const std::string& from, const std::string& to)
{
    // An empty from would be found at start again and again without start moving on, so the loop
    // below would never end.
    if (from.empty())
        return text;
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string::npos; found = text.find(from, start))
    {
        result.append(text, start, found - start);
        result += to;
        // With text "aaa", from "aa" and to "b", start becomes 2 and the rest "a" is appended,
        // giving "ba".
        start = found + from.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

bool CPluginBundleEntry::LoadFromFile(const std::string& path, const std::string& folder)
{
    relativeFolder = folder;
    fileName = std::filesystem::path(path).filename().string();
    contents.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    contents = bytes.substr(0, bytes.find('\0'));
    return true;
}

void CPluginBundleEntry::ApplyReplacements(const PluginReplacementList& list)
{
    for (const auto& [from, to] : list)
    {
        fileName = ReplaceAllOccurrences(fileName, from, to);
        contents = ReplaceAllOccurrences(contents, from, to);
    }
}
