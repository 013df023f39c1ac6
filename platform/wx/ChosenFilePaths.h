#pragma once

#include <string>
#include <vector>

class wxDirDialog;
class wxFileDialog;
class wxString;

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
// The one path chosen in dialog after ShowModal, byte for byte: the dialog's own while it kept the name
// whole, else the system's chooser's (GetChosenPaths); empty when none was chosen.
std::string GetChosenPath(const wxFileDialog& dialog);
// The folder chosen in dialog after ShowModal, byte for byte as the file system names it.
std::string GetChosenFolder(const wxDirDialog& dialog);

// A path as the file system names it (any bytes) in a wx string that PathFromWx gives back whole: bytes
// that are not UTF-8 become characters of the private use area, as the toolkit keeps such file names, so
// that documents, the recent-file list and the toolkit's own file calls carry the file on.
wxString PathToWx(const std::string& path);
// The path a wx string holds, byte for byte as the file system names it (PathToWx undone; UTF-8 text as
// it is). Where the toolkit itself lost a byte of the name (a replacement mark in its place) the result
// holds that mark: DescribeLostFileName says so.
std::string PathFromWx(const wxString& path);
// A path or file name held as PathToWx holds it, as the program shows it to a person: a name that is not
// UTF-8 text is read as Windows-1252, as labels and the names of imported files are (Utf8OrWindows1252);
// UTF-8 text as it is. For showing only: the file is found by PathFromWx of the name held.
wxString ShownFileName(const wxString& path);
// Why path cannot be the name of the file meant: "<path>: the file's name is not UTF-8 text, and the
// window system handed it over changed (<marks>). <advice>" when it holds the replacement mark U+FFFD,
// which no name the file system keeps does unless the toolkit put it there; empty otherwise.
std::string DescribeLostFileName(const std::string& path);

} // namespace Platform
