#pragma once

#include <string>

namespace Platform
{

// The file a write to path changes: where path is a symbolic link, the file it leads to (through every
// link, a relative target read from the link's own folder); else path itself. A save that writes a
// temporary file and renames it over the result keeps the user's link and changes the file behind it.
// A link to a missing file leads to that missing file (the save creates it). A loop of links, or more
// links than the system follows, gives path unchanged, so that the save fails or replaces the link as
// before rather than hangs.
std::string FollowFileLinks(const std::string& path);

} // namespace Platform
