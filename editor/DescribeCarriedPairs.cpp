#include "editor/DescribeCarriedPairs.h"

#include "landmarks/CarryNewPairs.h"
#include "project/ListNames.h"

#include <algorithm>

namespace
{
// "its "s4" is "s5"", "its "s4" is "s5" and its "c2" is "c3"", the first five named, then "and 2 more".
std::string DescribeMoved(const std::vector<CCarriedPairs::CMoved>& moved)
{
    constexpr std::size_t kNamed = 5;
    const std::size_t named = std::min(moved.size(), kNamed);
    std::string text;
    for (std::size_t i = 0; i < named; ++i)
    {
        const bool last = i + 1 == named && moved.size() <= kNamed;
        text += (i == 0 ? ""
                 : last ? " and "
                        : ", ") +
                std::string("its \"") + moved[i].from + "\" is \"" + moved[i].to + "\"";
    }
    if (moved.size() > kNamed)
        text += " and " + std::to_string(moved.size() - kNamed) + " more";
    return text;
}
} // namespace

std::string DescribeCarriedPairs(const CCarriedPairs& carried, const std::string& specimen,
                                 const std::string& pane, const std::string& task)
{
    const std::string quoted = "\"" + specimen + "\"";
    std::string text;
    if (!carried.moved.empty())
        text = "The landmarks " + task + " added to " + quoted + " are kept with the landmarks of pane " +
               pane + ", with their pairings, each in the first free slot where the pane took its own: " +
               DescribeMoved(carried.moved) + " in pane " + pane + ".";
    if (!carried.dropped.empty())
        text += std::string(text.empty() ? "" : "\r\n\r\n") + "The pairings " + task + " wrote for " +
                (carried.droppedLandmarks.empty() ? std::string()
                                                  : ListNames(carried.droppedLandmarks, 5) + " of ") +
                quoted + " with " + ListNames(carried.dropped, 5) +
                " were not kept with the landmarks of pane " + pane +
                ": the pane changed or deleted those landmarks, or paired them or their partners itself.";
    return text;
}
