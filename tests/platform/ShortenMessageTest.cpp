#include "platform/ShortenMessage.h"

#include <gtest/gtest.h>

#include <regex>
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
        {"many short paragraphs, the last one kept", Names(1, 100, "", "\n\n"),
         Names(1, 9, "", "\n\n") + "\nand 180 more lines\n\ns100"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Platform::CShortenedMessage message = Platform::ShortenMessage(c.text, 100, 20);
        EXPECT_TRUE(message.shortened);
        EXPECT_EQ(c.shown, message.shown);
    }
    // A list shortened to "and 26 more" and then cut within its first lines: the count says every line of
    // the text left out, not the lines of the shortened list.
    std::string wide = "A:";
    for (int k = 1; k <= 30; ++k)
        wide += "\nline " + std::to_string(k) + " " + std::string(240, 'w');
    const Platform::CShortenedMessage cutList = Platform::ShortenMessage(wide + "\n\nDone.", 100, 10);
    EXPECT_EQ("A:\nline 1 " + std::string(240, 'w') + "\nline 2 " + std::string(240, 'w') +
                  "\nand 28 more lines\n\nDone.",
              cutList.shown);
    const std::string fits = "Finished plugin operation.\r\n\r\n" + Names(1, 10, "\r\n", "\r\n");
    const Platform::CShortenedMessage same = Platform::ShortenMessage(fits, 100, 20);
    EXPECT_FALSE(same.shortened);
    EXPECT_EQ(fits, same.shown) << "a text that fits is left as it is";
}

// Whether every bracket of text is closed in order and its quotes come in pairs; the first fault when not.
std::string Unbalanced(const std::string& text)
{
    std::string open;
    for (const char c : text)
    {
        if (c == '"')
            open.size() && open.back() == '"' ? open.pop_back() : open.push_back('"');
        else if (!open.empty() && open.back() == '"')
            continue;
        else if (c == '(' || c == '[')
            open.push_back(c == '(' ? ')' : ']');
        else if (c == ')' || c == ']')
        {
            if (open.empty() || open.back() != c)
                return std::string("a stray ") + c;
            open.pop_back();
        }
    }
    return open.empty() ? "" : "left open: " + open;
}

// A long line cut inside brackets or among quoted names leaves nothing open, counts only the items of the
// list it cut (a quoted name is one item, whatever it holds), and keeps what follows the list when it fits.
TEST(ShortenMessageTest, ACutLineLeavesNoBracketOrQuoteOpen)
{
    std::string pairs, quoted, words, marks;
    for (int k = 1; k <= 40; ++k)
    {
        const std::string n = std::to_string(k);
        pairs += (k == 1 ? "" : ", ") + ("s" + n + " with the template's s" + n);
        marks += (k == 1 ? "" : k == 40 ? " and " : ", ") + ("markedpoint" + n);
        quoted += (k == 1 ? "" : ", ") + ("\"skull, left (" + n + ")\"");
        words += (k == 1 ? "" : " ") + ("word" + n);
    }
    struct SCase
    {
        const char* what;
        std::string line;
        const char* item; // a mark each of the 40 listed items holds once ("": the line lists none)
        const char* tail; // what the shown line ends with after "and N more" (or its whole end)
    };
    const SCase cases[] = {
        {"a list in brackets with a tail",
         "\"t7\": 40 of its own paired in place (" + pairs + ") and 3 kept.", "template's", ") and 3 kept."},
        {"a list in brackets with a long tail", "(" + pairs + ")" + "; " + pairs, "template's", ") ..."},
        {"a list ended by \"and\", then a clause with commas",
         "\"cible\": landmarks " + marks + " took no part (pair them, then run again, with care).", "point",
         " more ..."},
        {"quoted names with commas inside", "Left out: " + quoted + ".", "\"skull", " more."},
        {"a sentence whose one comma ends a clause, not a list",
         "Note: " + words.substr(0, 150) + ", or " + words + ".", "", " ..."},
        {"no comma, inside brackets and quotes", "Note (\"" + words + words + words + "\") ends here", "",
         " ...\")"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Platform::CShortenedMessage message = Platform::ShortenMessage(c.line + "\n\nDone.", 100, 6);
        ASSERT_TRUE(message.shortened);
        const std::string shown = message.shown.substr(0, message.shown.find('\n'));
        EXPECT_EQ("", Unbalanced(shown)) << shown;
        EXPECT_TRUE(shown.ends_with(c.tail)) << shown;
        EXPECT_TRUE(message.shown.ends_with("\n\nDone.")) << message.shown;
        if (*c.item == 0)
        {
            EXPECT_EQ(std::string::npos, shown.find(" more")) << "no items to count: " << shown;
            continue;
        }
        int listed = 0;
        for (std::size_t at = shown.find(c.item); at != std::string::npos; at = shown.find(c.item, at + 1))
            ++listed;
        const std::size_t more = shown.rfind(", and ");
        ASSERT_NE(std::string::npos, more) << shown;
        EXPECT_EQ(40 - listed, std::stoi(shown.substr(more + 6))) << shown;
    }
}

// A paragraph of sentences is no list: its clauses between commas are not counted as items ("and 2
// more"), and the summary keeps whole sentences, ending with the last one that fits. A list of names
// inside such a paragraph is still counted, and only up to the end of its sentence.
TEST(ShortenMessageTest, SentencesAreKeptWholeAndOnlyListsOfNamesCounted)
{
    const std::string refusal =
        "The closed form did not make the chosen pairs more symmetric (the chosen pairs' asymmetry 0.0612 "
        "as found, 0.0705 after), so it found no correction; no result is shown.";
    const std::string named =
        "Dim 6 and Dim 76 are likely mislabelled (a landmark slipped onto another's place, or two swapped): "
        "with a pair left out, the closed form undoes the distortion, and they stay far less symmetric than "
        "the other chosen pairs after it. Check the labels of those dimensions, or leave them out and run "
        "again.";
    const std::string clauses = "Pane C shows one of many, the stretch by 1.60, as the program takes the "
                                "distortion for a squash, which burial gives, and changes the specimen as "
                                "little as it must, so that the shape stays near the one found, and the "
                                "proportions too. The mildest shrink is offered, and the stretch along the "
                                "other axis, where the specimen was sheared.";
    std::string dims;
    for (int k = 1; k <= 60; ++k)
        dims += (k == 1 ? "" : k == 60 ? " and " : ", ") + ("Dim " + std::to_string(k));
    const std::string list = dims + " are likely mislabelled. Check the labels of those dimensions, or "
                                    "leave them out, then run again.";
    struct SCase
    {
        const char* what;
        std::string line;
        std::string shown; // the line as the summary shows it
    };
    const SCase cases[] = {
        {"a refusal of two sentences", refusal + " " + named + " " + refusal, refusal + " ..."},
        {"the pairs named", named, named.substr(0, named.find(" Check")) + " ..."},
        {"short clauses between commas", clauses, ""},
        {"a list of names, then a sentence with clauses", list, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Platform::CShortenedMessage message = Platform::ShortenMessage(c.line + "\n\nDone.", 70, 6);
        ASSERT_TRUE(message.shortened);
        const std::string shown = message.shown.substr(0, message.shown.find('\n'));
        EXPECT_TRUE(message.shown.ends_with("\n\nDone.")) << message.shown;
        if (c.line == list)
        {
            // The names are counted, and the sentence after them is not.
            const std::size_t more = shown.rfind(", and ");
            ASSERT_NE(std::string::npos, more) << shown;
            int listed = 0;
            for (std::size_t at = shown.find("Dim "); at != std::string::npos;
                 at = shown.find("Dim ", at + 1))
                ++listed;
            EXPECT_EQ(60 - listed, std::stoi(shown.substr(more + 6))) << shown;
            EXPECT_EQ(std::string::npos, shown.find("more 60")) << "the last name is one item: " << shown;
            continue;
        }
        EXPECT_FALSE(std::regex_search(shown, std::regex("and [0-9,]+ more")))
            << "a sentence is no list: " << shown;
        if (!c.shown.empty())
            EXPECT_EQ(c.shown, shown);
        else
            EXPECT_TRUE(shown.ends_with(". ...") && c.line.starts_with(shown.substr(0, shown.size() - 4)))
                << "whole sentences: " << shown;
    }
}

TEST(ShortenMessageTest, CountsAreWrittenWithThousandsSeparators)
{
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1996, "1,996"}, {1234567, "1,234,567"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(text, Platform::WithThousandsSeparators(count));
}

} // namespace
