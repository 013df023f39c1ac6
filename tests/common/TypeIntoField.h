#pragma once

// Typing into a text field as the user does: a click into the field, Ctrl+A over its text, then the keys;
// the field then holds exactly the text typed.
#include "common/ClickWindow.h"

#include <gtest/gtest.h>

#include <string>

inline void TypeIntoField(wxTextCtrl& field, const std::string& text)
{
    ClickWindow(field);
    PumpUiEvents([&field] { return field.HasFocus(); }, 1000);
    wxUIActionSimulator keys;
    keys.Char('a', wxMOD_CONTROL);
    keys.Text(text.c_str());
    PumpUiEvents([&] { return field.GetValue().utf8_string() == text; }, 1000);
    ASSERT_EQ(text, field.GetValue().utf8_string());
}

// Watches a field for the key that ends an entry.
struct CEntryWatch
{
    bool ended = false;
    void OnEnter(wxCommandEvent& event)
    {
        ended = true;
        event.Skip();
    }
    void OnLeave(wxFocusEvent& event)
    {
        ended = true;
        event.Skip();
    }
};

// Types text into the field (TypeIntoField), then ends the entry as the user does, with Return or Tab;
// returns once the field has handled it (Return: the field's enter event; Tab: the field lost the focus).
inline void EnterIntoField(wxTextCtrl& field, const std::string& text, int key = WXK_RETURN)
{
    TypeIntoField(field, text);
    CEntryWatch watch;
    field.Bind(wxEVT_TEXT_ENTER, &CEntryWatch::OnEnter, &watch);
    field.Bind(wxEVT_KILL_FOCUS, &CEntryWatch::OnLeave, &watch);
    wxUIActionSimulator keys;
    keys.Char(key);
    PumpUiEvents([&watch] { return watch.ended; }, 2000);
    field.Unbind(wxEVT_TEXT_ENTER, &CEntryWatch::OnEnter, &watch);
    field.Unbind(wxEVT_KILL_FOCUS, &CEntryWatch::OnLeave, &watch);
    ASSERT_TRUE(watch.ended) << "the field took the key that ends the entry";
}
