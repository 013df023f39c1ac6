#include "platform/wx/ChosenFilePaths.h"

#include "platform/wx/ToolkitChooserCalls.h"

#include <wx/filedlg.h>

#include <cstring>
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

// The chooser behind dialog, or null when the dialog is not the system's chooser.
void* ChooserOf(const wxFileDialog& dialog)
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
    for (std::size_t i = 1; i < parts.size(); i += 2)
    {
        std::vector<std::string> patterns;
        std::stringstream list(parts[i]);
        for (std::string pattern; std::getline(list, pattern, ';');)
            if (!pattern.empty())
                patterns.push_back(pattern);
        filters.push_back(std::move(patterns));
    }
    return filters;
}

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

void DeletePatterns(void* data)
{
    delete static_cast<std::vector<std::string>*>(data);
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
    for (CList* node = filters; node != nullptr && k < patterns.size(); node = node->next, ++k)
        calls.addCustom(node->data, kFilterFilename, &MatchStoredName, new std::vector<std::string>(patterns[k]),
                        &DeletePatterns);
    calls.freeList(filters);
}

std::vector<std::string> GetChosenPaths(const wxFileDialog& dialog)
{
    std::vector<std::string> paths;
    if (void* chooser = ChooserOf(dialog))
    {
        const CChooserCalls& calls = Calls();
        CList* names = calls.getFilenames(chooser);
        for (CList* node = names; node != nullptr; node = node->next)
        {
            paths.emplace_back(static_cast<const char*>(node->data));
            calls.freeMemory(node->data);
        }
        calls.freeList(names);
        return paths;
    }
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    for (const wxString& path : chosen)
        paths.push_back(path.utf8_string());
    return paths;
}

} // namespace Platform
