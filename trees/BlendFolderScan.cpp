/*
 * Lists the ".ply" files of a folder as blend items and converts their weights between stored
 * fractions and percent text. Scanning reports no errors: whatever cannot be read is left out of
 * the list.
 */
#include "trees/BlendFolderScan.h"

#include "toolbox/EqualNoCase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

std::string WithFolderSeparator(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

std::vector<CBlendItem> ScanBlendFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<CBlendItem> items;
    std::error_code error;
    fs::directory_iterator it(WithFolderSeparator(folder), error);
    // A folder that fails to open leaves error set and the loop does not start; a failure while
    // stepping ends it and keeps the files found so far.
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        // A separate error code, so one entry whose type cannot be read is skipped without ending
        // the scan.
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || !EqualNoCase(it->path().extension().string(), ".ply"))
            continue;
        items.push_back({it->path().filename().string(), it->path().stem().string(), 0.0f});
    }
    const auto lower = [](std::string text)
    {
        // The unsigned char parameter matters: std::tolower is undefined for negative values other
        // than EOF.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    std::sort(items.begin(), items.end(),
              [&](const CBlendItem& a, const CBlendItem& b)
              { return lower(a.fileName) < lower(b.fileName); });
    return items;
}

std::string FormatBlendEntry(const CBlendItem& item)
{
    char percent[64];
    // The largest float times 100 has 41 digits before the point, so 64 bytes hold any weight.
    std::snprintf(percent, sizeof percent, "%1.2f%% ", static_cast<double>(item.weight) * 100.0);
    return percent + item.fileName;
}

float ParseWeightPercent(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    while (end != nullptr && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (end == start || end == nullptr || *end != '\0' || !std::isfinite(value))
        return 0.0f;
    return static_cast<float>(value / 100.0);
}
