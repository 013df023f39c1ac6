#pragma once

#include <wx/string.h>

#include <string>

namespace Platform
{

// Model text (UTF-8) as a wxString for the window. Bytes that are not UTF-8 (a name an older project file
// holds in another encoding) show as replacement marks, where wxString::FromUTF8 would give an empty
// string: a blank row in the tree, a message box without text.
wxString ToWxString(const std::string& text);

} // namespace Platform
