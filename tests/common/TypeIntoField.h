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
