#include "editor/DescribeLandmarkConflict.h"

std::string DescribeLandmarkConflict(const std::string& pane, const std::string& specimen,
                                     const std::string& task)
{
    const std::string quoted = "\"" + specimen + "\"";
    return "The landmarks of " + quoted + " were changed in pane " + pane + " while " + task + " ran, and " +
           task + " stored other landmarks for " + quoted + ".\r\n\r\nKeep the landmarks of pane " + pane +
           "?\r\nYes stores them in place of those " + task + " stored.\r\nNo drops the changes made in pane " +
           pane + " and shows the landmarks " + task + " stored.";
}
