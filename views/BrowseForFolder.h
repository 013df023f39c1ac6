#pragma once

#include <string>

class wxWindow;

// Asks the user for a folder. In: owner - the owner window or null; title - the prompt; initialFolder - the
// folder selected at first (empty: the file dialogs' folder, Platform::GetFileDialogFolder). Returns the
// chosen folder, which the file dialogs then open in, empty when cancelled. A pick whose path is empty shows
// "Could not load the selected folder" and answers empty.
std::string BrowseForFolder(wxWindow* owner, const std::string& title, const std::string& initialFolder);
