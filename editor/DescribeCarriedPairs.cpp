/*
 * Builds up to three paragraphs from the lists of the carry result: landmarks that moved to other
 * slots, landmarks that were withheld, and pairings that were dropped. Each paragraph depends on
 * its own list, so they appear in any combination, and three empty lists give an empty string. The
 * helpers turn a list into quoted phrases, and JoinPhrases shortens it so that a long list does
 * not swell the message.
 */
#include "editor/DescribeCarriedPairs.h"

#include "landmarks/CarryNewPairs.h"
#include "project/ListNames.h"

#include <algorithm>

namespace
{
// The phrases joined as "a", "a and b", "a, b and c", the first five named, then "and 2 more".
std::string JoinPhrases(const std::vector<std::string>& phrases)
{
    constexpr std::size_t kNamed = 5;
    const std::size_t named = std::min(phrases.size(), kNamed);
    std::string text;
    for (std::size_t i = 0; i < named; ++i)
    {
        // The "and" goes before the last phrase only when none is left over; seven phrases give
        // "a, b, c, d, e and 2 more", where the fifth keeps its comma.
        const bool last = i + 1 == named && phrases.size() <= kNamed;
        text += (i == 0 ? "" : last ? " and " : ", ") + phrases[i];
    }
    if (phrases.size() > kNamed)
        text += " and " + std::to_string(phrases.size() - kNamed) + " more";
    return text;
}

// "its "s4" is "s5"", "its "s4" is "s5" and its "c2" is "c3"".
std::string DescribeMoved(const std::vector<CCarriedPairs::CMoved>& moved)
{
    std::vector<std::string> phrases;
    for (const CCarriedPairs::CMoved& m : moved)
        phrases.push_back("its \"" + m.from + "\" is \"" + m.to + "\"");
    return JoinPhrases(phrases);
}

// "the partner of "s1" of "atlas"", "the partners of "s1" of "atlas" and "c2" of "atlas"".
std::string DescribeWithheld(const std::vector<CCarriedPairs::CWithheld>& withheld)
{
    std::vector<std::string> phrases;
    for (const CCarriedPairs::CWithheld& w : withheld)
        phrases.push_back("\"" + w.partnerLabel + "\" of \"" + w.partner + "\"");
    // A count of one picks the singular; the caller leaves out an empty list, which would read as
    // a plural without names.
    return std::string(withheld.size() == 1 ? "the partner of " : "the partners of ") + JoinPhrases(phrases);
}
} // namespace

std::string DescribeCarriedPairs(const CCarriedPairs& carried, const std::string& specimen,
                                 const std::string& pane, const std::string& task)
{
    const std::string quoted = "\"" + specimen + "\"";
    std::string text;
    if (!carried.moved.empty())
        text = "The landmarks " + task + " added to " + quoted + " are kept with the landmarks of pane " +
               pane + ", with their pairings, some in other slots than " + task +
               " gave them: " + DescribeMoved(carried.moved) + " in pane " + pane + ".";
    if (!carried.withheld.empty())
    {
        const bool one = carried.withheld.size() == 1;
        // The blank line goes in only when a paragraph stands before this one, so the text never
        // opens with empty lines.
        text += std::string(text.empty() ? "" : "\r\n\r\n") + "The landmark" + (one ? "" : "s") + " " + task +
                " added to " + quoted + " as " + DescribeWithheld(carried.withheld) +
                (one ? " was" : " were") + " not kept with the landmarks of pane " + pane +
                ": the pane pairs " + (one ? "that landmark" : "those landmarks") + " with its own, and " +
                (one ? "it" : "each") + " would have been a second copy.";
    }
    // The specimen's landmarks are named before it when the list has them; without them the
    // sentence speaks of the specimen alone.
    if (!carried.dropped.empty())
        text += std::string(text.empty() ? "" : "\r\n\r\n") + "The pairings " + task + " wrote for " +
                (carried.droppedLandmarks.empty() ? std::string()
                                                  : ListNames(carried.droppedLandmarks, 5) + " of ") +
                quoted + " with " + ListNames(carried.dropped, 5) +
                " were not kept with the landmarks of pane " + pane +
                ": the pane changed or deleted those landmarks, or paired them or their partners itself.";
    return text;
}
