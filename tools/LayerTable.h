#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One floor of the layer table: folders (root-relative path prefixes such as "editor/ui/panes") that
// stand side by side. Folders of a mutual floor may include each other; those of any other floor may not.
struct CLayerFloor
{
    std::vector<std::string> folders;
    bool mutual = false;
};

// Where a file lies in the layer table: the folder that places it and that folder's floor (0 = ground).
struct CLayerPlace
{
    std::string folder;
    int floor = -1;
};

// The layer table: floors from the ground up. A file belongs to the longest folder that is a prefix of its
// root-relative path, compared whole path component by component ("trees" places "trees/gl/x.h" but
// not "treesx/y.h").
struct CLayerTable
{
    std::vector<CLayerFloor> floors;

    // Finds the folder that places `relativePath` (a root-relative path with '/' separators).
    // Out: place - the folder and its floor; unchanged when no folder places the path.
    // Returns false when no folder of the table is a prefix of the path.
    bool Place(const std::string& relativePath, CLayerPlace& place) const;

    // The distinct first path components of the listed folders, sorted: the folders that a check scans.
    std::vector<std::string> TopFolders() const;
};

// Parses the text of a layer table: one floor a line from the ground up, folders separated by blanks,
// a line may end with "(mutual)", '#' starts a comment, blank lines are skipped.
// In:  text - the table; name - the table's name for messages (usually its path).
// Out: table - the floors; unchanged on failure.
// Returns false with one sentence in `error` (naming table and line) for a folder listed twice, a folder
// that is not a plain relative path, an unknown "(...)" marker or a "(mutual)" line without folders.
bool ParseLayerTable(const std::string& text, const std::string& name, CLayerTable& table,
                     std::string& error);

// Reads and parses the layer table file `path` (see ParseLayerTable).
// Returns false with one sentence in `error` when the file is missing or unreadable or its text is invalid.
bool ReadLayerTable(const std::filesystem::path& path, CLayerTable& table, std::string& error);
