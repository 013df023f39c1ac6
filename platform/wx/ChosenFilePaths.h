#pragma once

#include <string>
#include <vector>

class wxFileDialog;

// File dialogs and names that are not UTF-8 text (a file from a zip made on Windows, "n\xE9_name.dta").
// The toolkit shows such a name marked as unreadable, matches its filters against that shown name (so
// "*.dta" hides the file) and hands back an empty path for it. These calls ask the system's own chooser for
// the names as the file system holds them. Where the chooser is not the system's (another toolkit port),
// they fall back to what the dialog itself gives. UI thread only.
namespace Platform
{

// Adds to each filter of dialog (built from wildcard, the "text|patterns|text|patterns" form the dialog
// was given) a rule that matches the patterns (";"-separated, ignoring case) against the file's name as
// the file system holds it. Call before ShowModal.
void LetFiltersMatchStoredNames(wxFileDialog& dialog, const std::string& wildcard);

// The paths chosen in dialog after ShowModal, byte for byte as the file system names them.
std::vector<std::string> GetChosenPaths(const wxFileDialog& dialog);

} // namespace Platform
