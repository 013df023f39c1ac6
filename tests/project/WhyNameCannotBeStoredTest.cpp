#include "project/WhyNameCannotBeStored.h"

#include <gtest/gtest.h>

// The limit is in bytes of UTF-8: 99 fit, 100 are refused whole, also where a cut would fall inside a
// two-byte character. Text in another encoding is refused with marks for its bytes.
TEST(WhyNameCannotBeStoredTest, RefusesNamesLongerThanTheFieldAndTextThatIsNotUtf8)
{
    std::string accents;
    for (int i = 0; i < 50; ++i)
        accents += "\xC3\xA9";
    const struct
    {
        std::string name;
        std::string why; // empty: stored
    } cases[] = {
        {"Sciurus_vulgaris_\xC3\xA9t\xC3\xA9", ""},
        {std::string(99, 'a'), ""},
        {"a" + accents.substr(0, 98), ""},
        {std::string(100, 'a'), "the name \"" + std::string(100, 'a') +
                                    "\" is 100 bytes long, and a project holds names of at most 99 bytes (a "
                                    "letter with an accent takes 2)"},
        {accents, "the name \"" + accents + "\" is 100 bytes long"},
        {"Sciurus_vulgaris_\xE9t\xE9",
         "the name \"Sciurus_vulgaris_\xEF\xBF\xBDt\xEF\xBF\xBD\" is not UTF-8 text"},
        {"Homo\tsapiens", "the name \"Homo[tab]sapiens\" holds a tab"},
    };
    for (const auto& c : cases)
    {
        const std::string why = WhyNameCannotBeStored(c.name);
        if (c.why.empty())
            EXPECT_EQ("", why) << c.name;
        else
            EXPECT_EQ(0u, why.find(c.why)) << why;
    }
}
