#pragma once

// Answers a name dialog (CGetTextDialog) as the user does: its text replaced by name, then OK. offered, when
// given, receives the text the dialog offered.
#include "views/CGetTextDialog.h"

#include <gtest/gtest.h>

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include <string>

inline void EnterName(wxDialog& dialog, const std::string& name, wxString* offered = nullptr)
{
    auto* text = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CGetTextDialog::kTextId));
    ASSERT_NE(nullptr, text);
    if (offered != nullptr)
        *offered = text->GetValue();
    text->SetValue(wxString::FromUTF8(name));
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(ok);
}
