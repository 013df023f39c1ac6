#pragma once

#include <string>

// Where the program's file and folder dialogs open: the folder last chosen in one of them during this run,
// else the folder of the document the user works in (the open project's folder), else the caller's own
// fallback ("" leaves the choice to the toolkit). UI thread only.
namespace Platform
{

// The folder for the next file dialog (see above).
std::string GetFileDialogFolder(const std::string& fallback = {});

// Remembers the folder of a file the user chose (a full path); an empty path changes nothing.
void RememberFileDialogFolder(const std::string& chosenPath);

// Remembers a folder the user chose in a folder dialog; an empty folder changes nothing.
void RememberChosenFolder(const std::string& folder);

// Forgets the remembered folder: the next dialog opens in the document's folder again.
void ForgetFileDialogFolder();

} // namespace Platform
