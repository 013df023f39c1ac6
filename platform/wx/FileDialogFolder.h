#pragma once

#include <string>

// Where the program's file dialogs open: the folder of the file last chosen in one of them during this run,
// else the folder of the document the user works in (the open project's folder), else "" (the toolkit's
// own choice). UI thread only.
namespace Platform
{

// The folder for the next file dialog (see above).
std::string GetFileDialogFolder();

// Remembers the folder of a file the user chose (a full path); an empty path changes nothing.
void RememberFileDialogFolder(const std::string& chosenPath);

} // namespace Platform
