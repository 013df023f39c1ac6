/*
 * Compares the scans of a tree by the vertices their triangles join and describes each scan that
 * departs from the list most scans share. Canonical first brings every triangle list into one
 * form, so that plain equality and set differences can compare them. CommonList picks the
 * reference, Difference says how a scan departs from it, and Paragraph wraps that in advice.
 * Vertex counts are not compared here although the message says they agree, so that has to be
 * settled beforehand.
 */
#include "trees/DescribeUnmatchedTriangles.h"

#include <algorithm>
#include <iterator>

namespace
{

using Triangle = std::array<int, 3>;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The scan's triangles, each with its corners ascending, in ascending order.
std::vector<Triangle> Canonical(const std::vector<Triangle>& triangles)
{
    // Works on a copy, leaving the scan as loaded. The corners 7, 2, 5 become 2, 5, 7, so a
    // triangle turned over or started at another corner compares equal.
    std::vector<Triangle> sorted = triangles;
    for (Triangle& t : sorted)
        std::sort(t.begin(), t.end());
    // Removes the influence of the file's face order and gives the sorted ranges that
    // std::set_difference requires.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The triangles of scan that common lacks (both canonical).
std::vector<Triangle> Lacking(const std::vector<Triangle>& scan, const std::vector<Triangle>& common)
{
    std::vector<Triangle> lacking;
    std::set_difference(scan.begin(), scan.end(), common.begin(), common.end(), std::back_inserter(lacking));
    return lacking;
}

// The index of the triangle list most scans share; on a tie the first met. -1 when none has triangles.
int CommonList(const std::vector<std::vector<Triangle>>& lists)
{
    int best = -1, most = 0;
    for (std::size_t i = 0; i < lists.size(); ++i)
    {
        if (lists[i].empty())
            continue;
        // Each list is counted among all lists, itself included, so one with triangles has at
        // least one holder and replaces the initial 0.
        const int holders = static_cast<int>(std::count(lists.begin(), lists.end(), lists[i]));
        // The strict comparison keeps the earlier list on a tie.
        if (holders > most)
        {
            best = static_cast<int>(i);
            most = holders;
        }
    }
    return best;
}

std::string Listed(const Triangle& t)
{
    return std::to_string(t[0]) + ", " + std::to_string(t[1]) + " and " + std::to_string(t[2]);
}

// How the scan's triangles (canonical) differ from the shared ones.
std::string Difference(const std::vector<Triangle>& scan, const std::vector<Triangle>& shared)
{
    // Extra triangles are looked at first because renumbered vertices usually give both extra and
    // missing ones. With {0,1,2}, {1,2,3} against a shared {0,1,2}, {0,2,3}, the text reads "1 of
    // its 2 triangles" and names the vertices 1, 2 and 3.
    const std::vector<Triangle> extra = Lacking(scan, shared);
    if (!extra.empty())
        return std::to_string(extra.size()) + " of its " + std::to_string(scan.size()) +
               " triangles join vertices that no triangle of theirs joins (for example the vertices " +
               Listed(extra.front()) + "), as where its vertices are numbered otherwise";
    // Reached only when every triangle of the scan is among the shared ones, so here the scan
    // merely has fewer.
    const std::vector<Triangle> missing = Lacking(shared, scan);
    if (!missing.empty())
        return "it lacks " + std::to_string(missing.size()) + " of their " + std::to_string(shared.size()) +
               " triangles (for example the one joining the vertices " + Listed(missing.front()) + ")";
    return "it holds some of their triangles more than once";
}

std::string Paragraph(const CTreeScan& scan, const std::string& difference)
{
    const std::string holder =
        scan.node.empty()
            ? "The atlas " + Quoted(scan.model) + ", through which the leaves are paired,"
            : "The leaf " + Quoted(scan.node) + " has the scan " + Quoted(scan.model) + ", which";
    const std::string what = scan.node.empty()
                                 ? "Choose an atlas with the leaves' vertices and triangles."
                                 : "Choose for the leaf " + Quoted(scan.node) +
                                       " a scan with the same vertices and triangles, or delete "
                                       "the leaf.";
    return holder + " has as many vertices as the other scans, but " + difference +
           ". The tree's shapes are averaged vertex by vertex, so every "
           "scan must have the same vertices in the same order (one mesh fitted to each specimen). " +
           what;
}

} // namespace

std::string DescribeUnmatchedTriangles(const std::vector<CTreeScan>& scans)
{
    // Kept parallel to scans, with an empty list for a scan without triangles, so that one index
    // serves both.
    std::vector<std::vector<Triangle>> lists;
    for (const CTreeScan& scan : scans)
        lists.push_back(Canonical(scan.triangles));
    const int common = CommonList(lists);
    if (common < 0)
        return {};
    const std::vector<Triangle>& shared = lists[static_cast<std::size_t>(common)];
    std::string words;
    for (std::size_t i = 0; i < scans.size(); ++i)
        if (!lists[i].empty() && lists[i] != shared)
            words += (words.empty() ? "" : "\n") + Paragraph(scans[i], Difference(lists[i], shared));
    return words;
}
