/*
 * Turns a list of names into one message for the user, switching between singular and plural
 * wording by the count and handing ListNames a limit of kNamed names.
 */
#include "project/DescribeUnreadableLandmarks.h"

#include "project/ListNames.h"

namespace
{

// The most specimens the message names; it counts the others.
constexpr std::size_t kNamed = 5;

} // namespace

std::string DescribeUnreadableLandmarks(const std::vector<std::string>& names)
{
    // Without this the text would speak of "0 specimens" and list none; the empty result stands
    // for nothing to tell.
    if (names.empty())
        return {};
    const bool one = names.size() == 1;
    return std::string("The landmarks of ") +
           (one ? "1 specimen" : std::to_string(names.size()) + " specimens") +
           " cannot be read (the stored landmark data is damaged or written by a newer version): " +
           ListNames(names, kNamed) + ".\r\n\r\nThe export takes " + (one ? "it" : "them") +
           " as holding no landmarks: no atlas is offered for " + (one ? "it" : "them") +
           ", and before the landmark point files (NTSys, .pts) are written the export offers to leave " +
           (one ? "it" : "them") + " out of them. Meshes and the other formats are exported as they are.";
}
