/*
 * Converts the text directly and repairs its bytes only when that fails.
 */
#include "platform/wx/ToWxString.h"

#include "toolbox/ValidUtf8.h"

namespace Platform
{

wxString ToWxString(const std::string& text)
{
    const wxString converted = wxString::FromUTF8(text);
    // Empty output counts as failure only for non-empty input.
    if (!converted.empty() || text.empty())
        return converted;
    const std::string valid = ValidUtf8(text);
    return wxString::FromUTF8(valid.data(), valid.size());
}

} // namespace Platform
