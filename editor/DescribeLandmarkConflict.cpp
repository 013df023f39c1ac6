#include "editor/DescribeLandmarkConflict.h"

std::string DescribeLandmarkConflict(const std::string& pane, const std::string& specimen,
                                     const std::string& task, bool pairingsOnly)
{
    const std::string quoted = "\"" + specimen + "\"";
    if (pairingsOnly)
        return "The pairings of " + quoted + " were changed in pane " + pane + " while " + task +
               " ran, and " + task + " stored other pairings for " + quoted +
               "; its landmarks are the same in both." + "\r\n\r\nKeep the pairings of pane " + pane +
               "?\r\nYes stores them in place of those " + task +
               " stored.\r\nNo drops the changes made in pane " + pane + " and shows the pairings " + task +
               " stored.";
    return "The landmarks of " + quoted + " were changed in pane " + pane + " while " + task + " ran, and " +
           task + " stored other landmarks for " + quoted + ".\r\n\r\nKeep the landmarks of pane " + pane +
           "?\r\nYes stores them in place of those " + task +
           " stored.\r\nNo drops the changes made in pane " + pane + " and shows the landmarks " + task +
           " stored.";
}
