#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CLayerTable;

// One include that runs against the layer table. Paths are root-relative with '/' separators.
struct CLayerViolation
{
    std::string file;       // the including file
    int line = 0;           // 1-based line of the include
    std::string target;     // the included file as resolved
    std::string fromFolder; // table folder of `file`
    std::string toFolder;   // table folder of `target`
    std::string kind;       // "up" (a higher floor) or "sideways" (another folder of a non-mutual floor)
};

// What a layer check found under one root.
struct CLayerReport
{
    std::vector<CLayerViolation> violations;  // sorted by file, then line
    std::vector<std::string> unplacedFolders; // folders holding sources that no table folder places; sorted
    int includesBetweenFolders = 0;           // resolved includes whose two files lie in different folders
};

// Scans the sources (.h .hpp .cpp .cc .inl) under the table's top folders of `root` for quoted includes
// (`#include "x/y.h"` at a line start). An include resolves first relative to the including file's folder,
// then relative to `root`; includes that resolve to no file of a placed folder are ignored. An include of a
// higher floor is "up"; one of another folder on the same floor is "sideways" unless the floor is mutual.
// In:  root - the source tree; table - its layer table.
// Out: report - violations, unplaced folders and the count of includes between folders; unchanged on failure.
// Returns false with one sentence in `error` when `root` is not a folder or a source cannot be read.
// Cost: reads every source under the scanned folders once.
bool FindLayerViolations(const std::filesystem::path& root, const CLayerTable& table, CLayerReport& report,
                         std::string& error);
