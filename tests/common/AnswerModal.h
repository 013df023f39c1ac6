#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include "common/GuiTest.h"

#include <functional>
#include <string>

// Answers every modal dialog shown while it lives without showing it (the system's file chooser runs a
// loop of its own), after letting a call look at it and fill it in.
class CAnswerModal : public wxModalDialogHook
{
public:
    CAnswerModal(int answer, std::function<void(wxDialog&)> look) : m_answer(answer), m_look(std::move(look))
    {
        Register();
    }
    ~CAnswerModal() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        ++m_seen;
        m_look(*dialog);
        return m_answer;
    }
    void Exit(wxDialog*) override {}
    int Seen() const { return m_seen; }

private:
    int m_answer;
    std::function<void(wxDialog&)> m_look;
    int m_seen = 0;
};

// Fills a file dialog in as the user's choice of path (for a CAnswerModal's look), waiting until the
// toolkit's chooser, which changes its folder in the background, has taken it.
inline void ChooseInFileDialog(wxDialog& dialog, const std::string& path)
{
    auto* files = wxDynamicCast(&dialog, wxFileDialog);
    if (files == nullptr)
        return;
    files->SetPath(wxString::FromUTF8(path));
    // A chooser of several files answers only GetPaths.
    PumpUiEvents(
        [files]
        {
            wxArrayString paths;
            if (files->HasFlag(wxFD_MULTIPLE))
                files->GetPaths(paths);
            return files->HasFlag(wxFD_MULTIPLE) ? !paths.empty() : !files->GetPath().empty();
        },
        3000);
}
