#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/timer.h>

#include <functional>

// Acts on the next modal dialog once it shows (from a timer that runs inside the dialog's loop).
class CModalDialogActor : public wxTimer
{
public:
    explicit CModalDialogActor(std::function<void(wxDialog&)> act) : m_act(std::move(act)) { Start(30); }

    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
        {
            wxDialog* dialog = wxDynamicCast(window, wxDialog);
            if (dialog != nullptr && dialog->IsModal())
            {
                Stop();
                dialog->Raise();
                m_act(*dialog);
                m_acted = true;
                return;
            }
        }
    }

    bool HasActed() const { return m_acted; }

private:
    std::function<void(wxDialog&)> m_act;
    bool m_acted = false;
};
