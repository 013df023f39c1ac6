#pragma once

#include <string>

// Files and folders of the program's own that a terminated program (SIGTERM, as a session's end or a
// container's stop sends) removes before it ends: the plug-in copies kept while a debugger may need their
// file. The first entry installs the handler, unless another handler than the system's is installed; the
// handler removes every entry (each file, then its folder when empty) and ends the program as SIGTERM would.
namespace Platform
{

// Enters file and its folder. Returns the entry's number for ForgetOnTerminate; -1 when the table is full
// or a path is too long (nothing is then removed at a SIGTERM).
int RemoveOnTerminate(const std::string& file, const std::string& folder);

// Takes entry number out: the caller removed the files itself. Nothing for -1.
void ForgetOnTerminate(int entry);

} // namespace Platform
