/*
 * Composes one paragraph from a fixed frame and two parts picked by newer, the cause and the
 * remedy, so the advice given fits the fault named.
 */
#include "project/DescribeUnreadableLandmarkFile.h"

std::string DescribeUnreadableLandmarkFile(const std::string& file, const std::string& specimen, bool newer)
{
    const std::string what =
        newer ? "was written by a newer version of Tessorel, which this version cannot read"
              : "cannot be read: it is damaged (it breaks off, or holds what no landmark file holds)";
    // Each remedy opens a sentence and ends without a full stop, because the text joined after it
    // goes on with a semicolon.
    const std::string remedy =
        newer ? "Open the project with that newer version to use them"
              : "Import the mesh again beside an undamaged copy of its landmark file to use them";
    return "The landmark file \"" + file + "\" beside it " + what +
           ". It is stored with the model as it is, but this version takes \"" + specimen +
           "\" as holding no landmarks and paired with no specimen: the panes, Edit > Correspondences, "
           "exports, "
           "averages and transfers find none on it. " +
           remedy + "; landmarks placed on it here replace what the file holds.";
}
