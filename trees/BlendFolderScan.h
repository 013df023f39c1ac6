#pragma once

#include <string>
#include <vector>

// One mesh file of the blend dialog's folder.
struct CBlendItem
{
    std::string fileName; // with extension
    std::string title;    // without extension
    float weight = 0;     // a fraction
};

// The folder text with its separator: "/" appended unless empty or already there.
std::string WithFolderSeparator(const std::string& folder);

// The regular files of folder whose extension is ".ply" in any letter case, sorted by file name ignoring
// case, each of weight 0. A folder that does not exist or cannot be read gives none.
std::vector<CBlendItem> ScanBlendFolder(const std::string& folder);

// The blend list's text of an item: its weight in percent, "%1.2f%% %s" ("25.00% skull.ply").
std::string FormatBlendEntry(const CBlendItem& item);

// A weight typed in percent as a fraction: "25" gives 0.25. Text that does not read as a decimal number
// gives 0.
float ParseWeightPercent(const std::string& text);
