/*
 * Checks the scanner through its public calls: cutting text into lines and tokens, keeping track
 * of the position, strict number parsing and quoting. AllLines runs a scanner over a whole text
 * and gathers the tokens, so the splitting cases compare one nested list. The position test steps
 * a scanner by hand, because line number and offset change with each step.
 */
#include "toolbox/CTextScanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Toolbox::CTextScanner;

namespace
{

std::vector<std::vector<std::string>> AllLines(const std::string& text)
{
    CTextScanner scanner(text.data(), text.size());
    std::vector<std::vector<std::string>> lines;
    // Each line's tokens are copied into strings of their own before the scanner steps on and
    // replaces them.
    while (scanner.NextLine())
        lines.emplace_back(scanner.GetTokens().begin(), scanner.GetTokens().end());
    return lines;
}

} // namespace

TEST(CTextScannerTest, SplitsLinesAtLfAndTokensAtRunsOfBlanks)
{
    using Lines = std::vector<std::vector<std::string>>;
    EXPECT_EQ((Lines{{"v", "1", "2.5", "-3"}, {}, {"f", "1/2/3", "4//5"}, {"last"}}),
              AllLines("v  1\t\t2.5 -3\r\n   \r\nf 1/2/3\v4//5 \f\nlast"));
    EXPECT_EQ((Lines{}), AllLines(""));
    // A newline ends a line and does not open another, so two newlines give two lines, not three.
    EXPECT_EQ((Lines{{"a"}, {}}), AllLines("a\n\n"));
}

TEST(CTextScannerTest, CountsLinesAndOffsetsIncludingBlankOnes)
{
    const std::string text = "one\n\n  \nfour 4\nfive";
    CTextScanner scanner(text.data(), text.size(), 10);
    ASSERT_TRUE(scanner.NextNonBlankLine());
    EXPECT_EQ(10u, scanner.GetLineNumber());
    EXPECT_EQ(4u, scanner.GetOffset());
    ASSERT_TRUE(scanner.NextNonBlankLine());
    EXPECT_EQ(13u, scanner.GetLineNumber());
    EXPECT_EQ(15u, scanner.GetOffset());
    ASSERT_TRUE(scanner.NextNonBlankLine());
    EXPECT_TRUE(scanner.IsAtEnd());
    EXPECT_FALSE(scanner.NextNonBlankLine());
    EXPECT_TRUE(scanner.GetTokens().empty());
}

TEST(CTextScannerTest, ParsesWholeTokensAsNumbersOnly)
{
    struct Case
    {
        const char* token;
        bool isDouble;
        double value;
        bool isInteger;
    };
    const Case cases[] = {
        {"12", true, 12, true},          {"-7", true, -7, true},        {"+4", true, 4, true},
        {"2.5e-3", true, 0.0025, false}, {".5", true, 0.5, false},      {"1.", true, 1.0, false},
        {"1,5", false, 0, false},        {"1e", false, 0, false},       {"", false, 0, false},
        {"+", false, 0, false},          {"--1", false, 0, false},      {"0x10", false, 0, false},
        {"7/3", false, 0, false},        {"inf", true, INFINITY, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.token);
        double value = 0;
        EXPECT_EQ(c.isDouble, CTextScanner::ParseDouble(c.token, value));
        if (c.isDouble)
        {
            EXPECT_DOUBLE_EQ(c.value, value);
        }
        long long integer = 0;
        EXPECT_EQ(c.isInteger, CTextScanner::ParseInteger(c.token, integer));
    }
    long long integer = 0;
    EXPECT_FALSE(CTextScanner::ParseInteger("99999999999999999999", integer)) << "out of range";
}

TEST(CTextScannerTest, QuotesTokensShortAndPrintable)
{
    EXPECT_EQ("'abc'", CTextScanner::Quote("abc"));
    // The explicit length keeps the embedded null character, at which the literal would otherwise
    // end.
    EXPECT_EQ("'a?b'", CTextScanner::Quote(std::string("a\0b", 3)));
    EXPECT_EQ("'" + std::string(40, 'x') + "...'", CTextScanner::Quote(std::string(50, 'x')));
}
