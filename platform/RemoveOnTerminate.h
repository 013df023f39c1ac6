#pragma once

#include <string>

// What a terminated program (SIGTERM, as a session's end or a container's stop sends) does before it ends:
// calls that finish files being written (a movie), then removing files and folders of the program's own
// (the plug-in copies kept while a debugger may need their file). The first entry installs the handler,
// unless another handler than the system's is installed; the handler makes every call, removes every file
// entry (each file, then its folder when empty) and ends the program as SIGTERM would.
namespace Platform
{

// Enters file and its folder. Returns the entry's number for ForgetOnTerminate; -1 when the table is full
// or a path is too long (nothing is then removed at a SIGTERM).
int RemoveOnTerminate(const std::string& file, const std::string& folder);

// Takes entry number out: the caller removed the files itself. Nothing for -1.
void ForgetOnTerminate(int entry);

// Enters a call that the handler makes, before it removes files, with context; call may use only what a
// signal handler may (async-signal-safe functions, memory nothing moves). Returns the entry's number for
// ForgetCallOnTerminate; -1 when the table is full (nothing is then called at a SIGTERM).
int CallOnTerminate(void (*call)(void*), void* context);

// Takes call entry number out; afterwards the handler no longer makes the call. Nothing for -1.
void ForgetCallOnTerminate(int entry);

} // namespace Platform
