// Build-time check of the layer table: reports every quoted include that runs up to a higher floor or
// sideways to another folder of a non-mutual floor, and every source folder the table does not place.
// Usage: CheckLayers <root> [<table>]   (the table defaults to <root>/layers.txt)
// Exit status: 0 clean, 1 violations or unplaced folders, 2 usage or table error.

#include "tools/FindLayerViolations.h"
#include "tools/LayerTable.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace
{

void PrintReport(const CLayerReport& report)
{
    for (const CLayerViolation& v : report.violations)
        std::cout << v.file << ":" << v.line << ": includes " << v.target << " (" << v.fromFolder << " -> "
                  << v.toFolder << ", " << v.kind << ")\n";
    if (!report.unplacedFolders.empty())
    {
        std::cout << "Folders holding sources that the table does not place:";
        for (const std::string& folder : report.unplacedFolders)
            std::cout << " " << folder;
        std::cout << "\n";
    }
    std::cout << report.violations.size() << " of " << report.includesBetweenFolders
              << " includes between folders run up or sideways\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "Usage: CheckLayers <root> [<table>]\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path tablePath = argc == 3 ? std::filesystem::path(argv[2]) : root / "layers.txt";
    CLayerTable table;
    CLayerReport report;
    std::string error;
    if (!ReadLayerTable(tablePath, table, error) || !FindLayerViolations(root, table, report, error))
    {
        std::cerr << "CheckLayers: " << error << "\n";
        return 2;
    }
    PrintReport(report);
    return report.violations.empty() && report.unplacedFolders.empty() ? 0 : 1;
}
