#include "platform/ShortenMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Names(int first, int last, const std::string& before, const std::string& between)
{
    std::string text;
    for (int k = first; k <= last; ++k)
        text += (k == first ? before : between) + "s" + std::to_string(k);
    return text;
}

// Long lists are cut to their first lines and the count of the rest, and the question after them stays.
TEST(ShortenMessageTest, LongListsKeepTheirFirstLinesAndTheQuestion)
{
    const std::string question =
        "\r\n\nExport the other specimens and leave these out?\r\nYes: export the others.";
    struct SCase
    {
        const char* what;
        std::string text;
        std::string shown;
    };
    const SCase cases[] = {
        {"a list of 2,000 lines",
         "These specimens have no correspondence:" + Names(1, 2000, "\r\n\t", "\r\n\t") + question,
         "These specimens have no correspondence:\n\ts1\n\ts2\n\ts3\n\ts4\n\tand 1,996 more\n\nExport the "
         "other "
         "specimens and leave these out?\nYes: export the others."},
        {"a line of 2,000 names", "Left out:\r\nNo landmarks: " + Names(1, 2000, "", ", "),
         "Left out:\nNo landmarks: " + Names(1, 53, "", ", ") + ", and 1,947 more"},
        {"two lists", "A:" + Names(1, 30, "\n", "\n") + "\n\nB:" + Names(1, 40, "\n", "\n") + "\n\nDone.",
         "A:\ns1\ns2\ns3\ns4\nand 26 more\n\nB:\ns1\ns2\ns3\ns4\nand 36 more\n\nDone."},
        {"many short paragraphs", Names(1, 100, "", "\n\n"),
         Names(1, 10, "", "\n\n") + "\nand 180 more lines"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Platform::CShortenedMessage message = Platform::ShortenMessage(c.text, 100, 20);
        EXPECT_TRUE(message.shortened);
        EXPECT_EQ(c.shown, message.shown);
    }
    const std::string fits = "Finished plugin operation.\r\n\r\n" + Names(1, 10, "\r\n", "\r\n");
    const Platform::CShortenedMessage same = Platform::ShortenMessage(fits, 100, 20);
    EXPECT_FALSE(same.shortened);
    EXPECT_EQ(fits, same.shown) << "a text that fits is left as it is";
}

TEST(ShortenMessageTest, CountsAreWrittenWithThousandsSeparators)
{
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1996, "1,996"}, {1234567, "1,234,567"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(text, Platform::WithThousandsSeparators(count));
}

} // namespace
