#pragma once

// A hook that chooses a file in the next real file dialog by its name on disk (any bytes, such as
// "n\xE9_name.dta" from a zip made on Windows) and notes whether one of the dialog's filters lists it: the
// system's chooser is shown the file's folder, the file is selected once the chooser lists it, and the
// dialog is answered OK.
#include "common/GuiTest.h"

#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/ToolkitChooserCalls.h"

#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include <string>

class CChooseStoredFile : public wxModalDialogHook
{
public:
    // shownName - the name as the chooser shows it, which the filter is also asked about; filter - the
    // index of the filter asked.
    CChooseStoredFile(std::string folder, std::string path, std::string shownName, int filter = 0)
        : m_folder(std::move(folder)), m_path(std::move(path)), m_shownName(std::move(shownName)),
          m_filter(filter)
    {
        Register();
    }
    ~CChooseStoredFile() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        using Platform::Chooser::CFilterInfo;
        using Platform::Chooser::CList;
        using Platform::Chooser::FindCall;
        auto* chooser = wxDynamicCast(dialog, wxFileDialog);
        if (chooser == nullptr)
            return wxID_CANCEL;
        ++dialogs;
        void* widget = chooser->GetHandle();
        const auto listFilters = FindCall<CList* (*)(void*)>("gtk_file_chooser_list_filters");
        const auto filter = FindCall<int (*)(void*, const CFilterInfo*)>("gtk_file_filter_filter");
        const auto setFolder = FindCall<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder");
        const auto select = FindCall<int (*)(void*, const char*)>("gtk_file_chooser_select_filename");
        if (!listFilters || !filter || !setFolder || !select)
            return wxID_CANCEL;
        CList* filters = listFilters(widget);
        CList* asked = filters;
        for (int k = 0; k < m_filter && asked != nullptr; ++k)
            asked = asked->next;
        if (asked != nullptr)
        {
            const CFilterInfo shown{Platform::Chooser::kFilterFilename |
                                        Platform::Chooser::kFilterDisplayName,
                                    m_path.c_str(), nullptr, m_shownName.c_str(), nullptr};
            listed = filter(asked->data, &shown) != 0;
        }
        if (const auto freeList = FindCall<void (*)(CList*)>("g_slist_free"); freeList && filters)
            freeList(filters);
        setFolder(widget, m_folder.c_str());
        // The chooser reads the folder in its own time; the file is chosen once it is listed.
        PumpUiEvents(
            [&]
            {
                select(widget, m_path.c_str());
                return !Platform::GetChosenPaths(*chooser).empty();
            },
            5000);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

    bool listed = false;
    int dialogs = 0;

private:
    std::string m_folder;
    std::string m_path;
    std::string m_shownName;
    int m_filter = 0;
};
