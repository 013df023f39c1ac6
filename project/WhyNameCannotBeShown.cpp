/*
 * Tests a name in a fixed order and returns the clause of the first test that fails: empty, line
 * break, tab, other control character, nothing but spaces. Quote prepares the readable form of the
 * name for every refusal except the empty one. IsControl serves both the test and the quoting, so
 * a character refused as a control character is also written out.
 */
#include "project/WhyNameCannotBeShown.h"

#include <cstdio>

namespace
{

bool IsControl(char c)
{
    // Without the cast a byte from 0x80 up is negative where char is signed and would count as
    // below 0x20, refusing accented UTF-8 letters.
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7f;
}

// name with its control characters written out ("[tab]", "[line break]", "[control character 0x07]").
std::string Quote(const std::string& name)
{
    std::string text = "\"";
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        if (c == '\t')
            text += "[tab]";
        else if (c == '\r' || c == '\n')
        {
            text += "[line break]";
            // A "\r\n" pair is one break: "a\r\nb" gives "a[line break]b".
            if (c == '\r' && i + 1 < name.size() && name[i + 1] == '\n')
                ++i;
        }
        else if (IsControl(c))
        {
            char code[40];
            std::snprintf(code, sizeof code, "[control character 0x%02X]", static_cast<unsigned char>(c));
            text += code;
        }
        else
            text += c;
    }
    return text + "\"";
}

} // namespace

std::string WhyNameCannotBeShown(const std::string& name)
{
    if (name.empty())
        return "the name is empty, which would make an invisible row in the project tree";
    const std::string quoted = "the name " + Quote(name);
    if (name.find_first_of("\r\n") != std::string::npos)
        return quoted + " holds a line break, and the project tree and the panes show a name on one line";
    if (name.find('\t') != std::string::npos)
        return quoted + " holds a tab, which the project tree and the panes cannot show";
    // Tabs and line breaks have returned above, so this finds the remaining ones.
    for (const char c : name)
        if (IsControl(c))
            return quoted + " holds a control character, which the project tree and the panes cannot show";
    if (name.find_first_not_of(' ') == std::string::npos)
        return quoted + " holds nothing but spaces, which would make an invisible row in the project tree";
    return {};
}
