/*
 * Gets file names from the GTK chooser behind a toolkit dialog, through functions looked up by
 * name at run time. ChooserOf yields a chooser only when all of them were found; without one, the
 * filters stay as they are and the getters use the dialog's own path. Paths cross between bytes
 * and wx strings through PathToWx and PathFromWx, which must keep using the same conversion.
 */
#include "platform/wx/ChosenFilePaths.h"

#include "platform/wx/ToolkitChooserCalls.h"
#include "toolbox/Windows1252ToUtf8.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/strconv.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include <fnmatch.h>

namespace
{

using Platform::Chooser::CFilterInfo;
using Platform::Chooser::CList;
using Platform::Chooser::FindCall;
using Platform::Chooser::kFilterFilename;
using FilterFunction = int (*)(const CFilterInfo*, void*);
using DestroyFunction = void (*)(void*);

// The few calls of the system's chooser these need.
struct CChooserCalls
{
    CList* (*getFilenames)(void* chooser) = nullptr;
    CList* (*listFilters)(void* chooser) = nullptr;
    void (*addCustom)(void* filter, int needed, FilterFunction, void* data, DestroyFunction) = nullptr;
    void (*freeList)(CList* list) = nullptr;
    void (*freeMemory)(void* memory) = nullptr;
    bool found = false;
};

// The first call fills the static, so the lookups are made once. The pointers may be used only
// when found is true, which callers learn from a non-null ChooserOf.
const CChooserCalls& Calls()
{
    static const CChooserCalls calls = []
    {
        CChooserCalls c;
        c.getFilenames = FindCall<decltype(c.getFilenames)>("gtk_file_chooser_get_filenames");
        c.listFilters = FindCall<decltype(c.listFilters)>("gtk_file_chooser_list_filters");
        c.addCustom = FindCall<decltype(c.addCustom)>("gtk_file_filter_add_custom");
        c.freeList = FindCall<decltype(c.freeList)>("g_slist_free");
        c.freeMemory = FindCall<decltype(c.freeMemory)>("g_free");
        c.found = c.getFilenames && c.listFilters && c.addCustom && c.freeList && c.freeMemory;
        return c;
    }();
    return calls;
}

// The chooser behind dialog (a file or folder dialog), or null when the dialog is not the system's chooser.
void* ChooserOf(const wxDialog& dialog)
{
#ifdef __WXGTK__
    return Calls().found ? static_cast<void*>(dialog.GetHandle()) : nullptr;
#else
    (void)dialog;
    return nullptr;
#endif
}

// The patterns of each filter of a wildcard, in order.
std::vector<std::vector<std::string>> FilterPatterns(const std::string& wildcard)
{
    std::vector<std::string> parts;
    std::stringstream stream(wildcard);
    for (std::string part; std::getline(stream, part, '|');)
        parts.push_back(part);
    std::vector<std::vector<std::string>> filters;
    // Texts and patterns alternate, so patterns stand at the odd places: "Data|*.dta;*.txt|All|*"
    // gives {*.dta, *.txt} and {*}. A wildcard without "|" gives no filter.
    for (std::size_t i = 1; i < parts.size(); i += 2)
    {
        std::vector<std::string> patterns;
        std::stringstream list(parts[i]);
        for (std::string pattern; std::getline(list, pattern, ';');)
            if (!pattern.empty())
                patterns.push_back(pattern);
        // A part without patterns still adds an empty list, so that later lists keep the index of
        // their filter.
        filters.push_back(std::move(patterns));
    }
    return filters;
}

// The chooser calls this with the patterns as data; a nonzero result accepts the file. Only the
// part after the last slash is compared, so "/home/X.DTA" matches "*.dta".
int MatchStoredName(const CFilterInfo* info, void* data)
{
    if (info == nullptr || (info->contains & kFilterFilename) == 0 || info->filename == nullptr)
        return 0;
    const char* slash = std::strrchr(info->filename, '/');
    const char* name = slash != nullptr ? slash + 1 : info->filename;
    for (const std::string& pattern : *static_cast<std::vector<std::string>*>(data))
        if (fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0)
            return 1;
    return 0;
}

// Frees the copy that LetFiltersMatchStoredNames made; the chooser calls it when the filter no
// longer needs its data.
void DeletePatterns(void* data)
{
    delete static_cast<std::vector<std::string>*>(data);
}

// The names chosen in the system's chooser behind dialog, as the file system holds them. False when the
// dialog is not the system's chooser.
bool ChooserNames(const wxDialog& dialog, std::vector<std::string>& paths)
{
    void* chooser = ChooserOf(dialog);
    if (chooser == nullptr)
        return false;
    const CChooserCalls& calls = Calls();
    // The caller owns both this list and its strings. Each string is copied before it is freed,
    // and the nodes are freed last because the loop still reads node->next.
    CList* names = calls.getFilenames(chooser);
    for (CList* node = names; node != nullptr; node = node->next)
    {
        paths.emplace_back(static_cast<const char*>(node->data));
        calls.freeMemory(node->data);
    }
    calls.freeList(names);
    return true;
}

} // namespace

namespace Platform
{

void LetFiltersMatchStoredNames(wxFileDialog& dialog, const std::string& wildcard)
{
    void* chooser = ChooserOf(dialog);
    if (chooser == nullptr)
        return;
    const CChooserCalls& calls = Calls();
    const std::vector<std::vector<std::string>> patterns = FilterPatterns(wildcard);
    CList* filters = calls.listFilters(chooser);
    std::size_t k = 0;
    // Filters and pattern lists are paired by position, and the shorter of the two ends the loop.
    // Each rule gets its own heap copy because it outlives the local patterns. It adds to the
    // filter's existing rules: a file that passes any of them is shown.
    for (CList* node = filters; node != nullptr && k < patterns.size(); node = node->next, ++k)
        calls.addCustom(node->data, kFilterFilename, &MatchStoredName, new std::vector<std::string>(patterns[k]),
                        &DeletePatterns);
    // Only the nodes are freed here; the filters still belong to the chooser.
    calls.freeList(filters);
}

std::vector<std::string> GetChosenPaths(const wxFileDialog& dialog)
{
    std::vector<std::string> paths;
    if (ChooserNames(dialog, paths))
        return paths;
    wxArrayString chosen;
    // GetPath is meant for dialogs with a single choice, so a multiple one has to be asked through
    // GetPaths.
    if (dialog.HasFlag(wxFD_MULTIPLE))
        dialog.GetPaths(chosen);
    else if (!dialog.GetPath().empty())
        chosen.push_back(dialog.GetPath());
    for (const wxString& path : chosen)
        paths.push_back(PathFromWx(path));
    return paths;
}

std::string GetChosenPath(const wxFileDialog& dialog)
{
    // The dialog's own answer while it holds the name whole (a name typed into a save dialog among them);
    // the chooser's where the dialog lost it.
    const std::string path = PathFromWx(dialog.GetPath());
    std::error_code error;
    // A name to save under need not exist yet, so only other dialogs have their path checked on
    // disk. With the error_code a failed check counts as not existing instead of throwing.
    if (!path.empty() && DescribeLostFileName(path).empty() &&
        (dialog.HasFlag(wxFD_SAVE) || std::filesystem::exists(path, error)))
        return path;
    std::vector<std::string> paths;
    if (ChooserNames(dialog, paths) && !paths.empty())
        return paths.front();
    // The chooser gave nothing either, so this may be empty or hold a replacement mark.
    return path;
}

std::string GetChosenFolder(const wxDirDialog& dialog)
{
    // The order is the reverse of GetChosenPath: the chooser is asked first, and the dialog's path
    // serves only when it gives nothing.
    std::vector<std::string> paths;
    if (ChooserNames(dialog, paths) && !paths.empty())
        return paths.front();
    return PathFromWx(dialog.GetPath());
}

wxString PathToWx(const std::string& path)
{
    const wxMBConvUTF8 keepBytes(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return wxString(path.data(), keepBytes, path.size());
}

std::string PathFromWx(const wxString& path)
{
    const wxMBConvUTF8 keepBytes(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    const wxScopedCharBuffer bytes = path.mb_str(keepBytes);
    // No bytes from a path that is not empty means the conversion failed; plain UTF-8 then keeps
    // the path from being taken for an empty one.
    if (bytes.length() == 0 && !path.empty())
        return path.utf8_string();
    return std::string(bytes.data(), bytes.length());
}

wxString ShownFileName(const wxString& path)
{
    bool converted = false;
    // The stored bytes are restored first, since the choice between UTF-8 and Windows-1252 needs
    // them and not their private use characters. The converted flag is not used here.
    return wxString::FromUTF8(Utf8OrWindows1252(PathFromWx(path), converted));
}

std::string DescribeLostFileName(const std::string& path)
{
    // These three bytes are U+FFFD in UTF-8.
    if (path.find("\xEF\xBF\xBD") == std::string::npos)
        return {};
    return path + ": the file's name is not UTF-8 text, and the window system handed it to the program with "
                  "replacement marks in place of its letters, so the file cannot be found by that name. "
                  "Choose it in the program's Open dialog, or rename it with letters the system shows.";
}

} // namespace Platform
