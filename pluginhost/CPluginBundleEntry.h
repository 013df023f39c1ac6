#pragma once

#include <string>
#include <utility>
#include <vector>

// An ordered list of (from, to) text pairs applied one after the other.
using PluginReplacementList = std::vector<std::pair<std::string, std::string>>;

// Replaces every occurrence of from in text by to, scanning left to right; occurrences do not overlap and
// the inserted text is not searched again. An empty from leaves text unchanged.
std::string ReplaceAllOccurrences(const std::string& text, const std::string& from, const std::string& to);

// One file of a plug-in project bundle: its folder relative to the project ("" or "res\"), its file name
// and its text.
struct CPluginBundleEntry
{
    std::string relativeFolder;
    std::string fileName;
    std::string contents;

    // Fills the entry from the file at path: the name is the path's last component, the folder is kept,
    // and the contents are the file's bytes up to the first NUL.
    // Returns false when the file cannot be read (the folder and name are set, the contents stay empty).
    bool LoadFromFile(const std::string& path, const std::string& folder);

    // Applies every pair of list, in order, to the file name and to the contents.
    void ApplyReplacements(const PluginReplacementList& list);
};
