/*
 * Finds the vertex count that most scans share and writes a paragraph for each scan that departs
 * from it. CommonCount supplies both the count and the number of scans holding it, and the latter
 * decides how the message refers to the rest of the tree.
 */
#include "trees/DescribeUnequalScans.h"

#include <map>

namespace
{

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The count most scans share; on a tie the one met first.
int CommonCount(const std::vector<CTreeScan>& scans, int& holders)
{
    std::map<int, int> counts;
    for (const CTreeScan& scan : scans)
        ++counts[scan.vertices];
    // Needs at least one scan, which the caller ensures by returning early on an empty list.
    int common = scans.front().vertices;
    holders = counts[common];
    // Scans are walked in list order and only a strictly larger count replaces the current one, so
    // a tie stays with the earlier scan: counts 500, 700, 700, 500 give 500.
    for (const CTreeScan& scan : scans)
        if (counts[scan.vertices] > holders)
        {
            common = scan.vertices;
            holders = counts[common];
        }
    return common;
}

} // namespace

std::string DescribeUnequalScans(const std::vector<CTreeScan>& scans)
{
    if (scans.empty())
        return {};
    int holders = 0;
    const int common = CommonCount(scans, holders);
    const int others = static_cast<int>(scans.size()) - 1;
    // When all scans but one agree, the odd one can speak of "the other scans". With 3 of 5
    // agreeing that would be untrue, so the message says "3 of the tree's 5 scans have". If all
    // agree, the text is built but not used.
    const std::string theirs =
        holders == others ? "the other scans of the tree have " + std::to_string(common)
                          : std::to_string(holders) + " of the tree's " + std::to_string(others + 1) +
                                (holders == 1 ? " scans has " : " scans have ") + std::to_string(common);
    std::string words;
    for (const CTreeScan& scan : scans)
    {
        if (scan.vertices == common)
            continue;
        const std::string holder =
            scan.node.empty()
                ? "The atlas " + Quoted(scan.model) + ", through which the leaves are paired,"
                : "The leaf " + Quoted(scan.node) + " has the scan " + Quoted(scan.model) + ", which";
        const std::string what = scan.node.empty() ? "Choose an atlas with the leaves' vertices."
                                                   : "Choose for the leaf " + Quoted(scan.node) +
                                                         " a scan with the same vertices, "
                                                         "or delete the leaf.";
        words += (words.empty() ? "" : "\n") + holder + " has " + std::to_string(scan.vertices) +
                 " vertices, while " + theirs +
                 ". The tree's shapes are averaged vertex by vertex, so every scan must have the same "
                 "vertices in the same order (one mesh fitted to each specimen). " +
                 what;
    }
    return words;
}
