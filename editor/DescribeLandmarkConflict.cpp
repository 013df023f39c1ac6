/*
 * Puts the question together from fragments chosen by the three flags: pairingsOnly picks the noun
 * used throughout, while joined adds what the pane has received and changes what Yes promises. The
 * No sentence varies only in that noun.
 */
#include "editor/DescribeLandmarkConflict.h"

std::string DescribeLandmarkConflict(const std::string& pane, const std::string& specimen,
                                     const std::string& task, CLandmarkConflict conflict)
{
    const std::string quoted = "\"" + specimen + "\"";
    const std::string what = conflict.pairingsOnly ? "pairings" : "landmarks";
    std::string text = "The " + what + " of " + quoted + " were changed in pane " + pane + " while " + task +
                       " ran, and " + task + " stored other " + what + " for " + quoted +
                       (conflict.pairingsOnly ? "; its landmarks are the same in both" : "");
    // Used only when joined is set, so joinedPairingsOnly alone has no effect on the text.
    const std::string received =
        conflict.joinedPairingsOnly ? "the pairings " : "the landmarks and pairings ";
    // The first sentence is still open here, so this part begins with its full stop and leaves its
    // own to the line after.
    if (conflict.joined)
        text += ". Pane " + pane + " has received " + received + task + " added";
    text += ".\r\n\r\nKeep the " + what + " of pane " + pane + "?\r\n";
    if (!conflict.joined)
        text += "Yes stores them in place of those " + task + " stored.";
    else if (conflict.pairingsOnly)
        text += "Yes stores the pairings of pane " + pane + " joined by those " + task +
                " added; where both paired one landmark, the pane's pairing wins.";
    else
        text += "Yes stores the landmarks of pane " + pane + " joined by " + received + task +
                " added; where both changed one landmark, the pane's change wins.";
    return text + "\r\nNo drops the changes made in pane " + pane + " and shows the " + what + " " + task +
           " stored.";
}
