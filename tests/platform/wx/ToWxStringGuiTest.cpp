#include "platform/wx/ToWxString.h"

#include <gtest/gtest.h>

// A name in another encoding shows with replacement marks, never as an empty string.
TEST(ToWxStringGuiTest, ShowsBytesOfAnotherEncodingAsMarks)
{
    const struct
    {
        std::string text;
        std::wstring shown;
    } cases[] = {
        {"", L""},
        {"Sciurus_vulgaris_\xC3\xA9t\xC3\xA9", L"Sciurus_vulgaris_\u00E9t\u00E9"},
        {"Sciurus_vulgaris_\xE9t\xE9", L"Sciurus_vulgaris_\uFFFDt\uFFFD"},
        {"cut \xC3", L"cut \uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, Platform::ToWxString(c.text).ToStdWstring()) << c.text;
}
