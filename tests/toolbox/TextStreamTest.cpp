/*
 * Tests reading and writing of text lines, words and tokens on top of the byte streams. The
 * reading tests run twice, over memory and over a real file, because the two may notice their end
 * at different moments. Writing is checked byte for byte in memory, and a last test writes a real
 * file and reads it back. The readers differ in what they skip, what ends an item and whether
 * their result tells of the end.
 */
#include "toolbox/TextStream.h"

#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Toolbox::CFile;
using Toolbox::CGenericFile;
using Toolbox::CMemoryFile;

namespace
{

// Every case runs over a memory file and over a real file (whose end shows only after a failed read).
class TextStreamTest : public ::testing::TestWithParam<bool>
{
protected:
    // Puts the text in the stream chosen by the parameter, false for memory and true for a file,
    // ready to be read from its start. The reference points to an object owned by the fixture and
    // stays valid until the test ends or Open is called again.
    CGenericFile& Open(const std::string& text)
    {
        if (!GetParam())
        {
            m_memory = std::make_unique<CMemoryFile>();
            m_memory->Assign(text.data(), text.size());
            return *m_memory;
        }
        const std::string path = m_folder.File("text.txt");
        // Written without CFile and in binary mode, so CR and LF reach the reader exactly as
        // given.
        StreamTest::WriteRawFile(path, std::vector<unsigned char>(text.begin(), text.end()));
        m_file = std::make_unique<CFile>();
        // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(m_file->Open(path, 1));
        return *m_file;
    }

private:
    // Declared before the streams and therefore destroyed after them: the file object is gone
    // before its folder is removed.
    StreamTest::TempFolder m_folder;
    std::unique_ptr<CMemoryFile> m_memory;
    std::unique_ptr<CFile> m_file;
};

// Runs a writer on an empty memory file and returns its bytes; the position after the last write
// is their number. A plain function pointer suffices because the lambdas passed in capture
// nothing.
std::string Written(void (*write)(CGenericFile&))
{
    CMemoryFile file;
    write(file);
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<std::size_t>(file.Tell()));
}

} // namespace

TEST(TextStreamWriteTest, WriteTextLineEndsWithCrLf)
{
    EXPECT_EQ("ply\r\n", Written([](CGenericFile& f) { EXPECT_TRUE(Toolbox::WriteTextLine(f, "ply")); }));
    EXPECT_EQ("\r\n", Written([](CGenericFile& f) { EXPECT_TRUE(Toolbox::WriteTextLine(f, "")); }));
}

TEST(TextStreamWriteTest, WriteTextWordEndsWithBlank)
{
    EXPECT_EQ("vertex 12 ", Written([](CGenericFile& f) {
                  EXPECT_TRUE(Toolbox::WriteTextWord(f, "vertex"));
                  EXPECT_TRUE(Toolbox::WriteTextWord(f, "12"));
              }));
}

TEST_P(TextStreamTest, ReadTextLineDropsCrAndEndsAtLf)
{
    // Four lines: one ended by CR LF, one by LF alone, an empty one, and one cut off by the end of
    // the text.
    CGenericFile& file = Open("format ascii 1.0\r\nend_header\n\nabc");
    std::string line = "stale";
    ASSERT_TRUE(Toolbox::ReadTextLine(file, line));
    EXPECT_EQ("format ascii 1.0", line);
    ASSERT_TRUE(Toolbox::ReadTextLine(file, line));
    EXPECT_EQ("end_header", line);
    ASSERT_TRUE(Toolbox::ReadTextLine(file, line));
    EXPECT_EQ("", line);
    ASSERT_TRUE(Toolbox::ReadTextLine(file, line));
    EXPECT_EQ("abc", line);
    // The result tells an empty line (true) from the end (false), though both leave the string
    // empty.
    EXPECT_FALSE(Toolbox::ReadTextLine(file, line));
    EXPECT_EQ("", line);
}

TEST_P(TextStreamTest, ThreeLettersWithoutFinalLf)
{
    CGenericFile& file = Open("abc");
    std::string line;
    EXPECT_TRUE(Toolbox::ReadTextLine(file, line));
    EXPECT_EQ("abc", line);
    EXPECT_FALSE(Toolbox::ReadTextLine(file, line));
    EXPECT_EQ("", line);
}

TEST_P(TextStreamTest, ReadLineAlwaysAnswersTrue)
{
    CGenericFile& file = Open("a\r\n");
    std::string line;
    EXPECT_TRUE(Toolbox::ReadLine(file, line));
    EXPECT_EQ("a", line);
    // At the end the answer is the same as for an empty line, so a loop must not use the result to
    // stop.
    EXPECT_TRUE(Toolbox::ReadLine(file, line));
    EXPECT_EQ("", line);
}

TEST_P(TextStreamTest, ReadTextTokenKeepsTabs)
{
    // Blanks before a token are skipped and a blank ends it, but a tab counts as part of it. At
    // the end the token is empty and the result is still true.
    CGenericFile& file = Open("  ab\tc d");
    std::string token;
    EXPECT_TRUE(Toolbox::ReadTextToken(file, token));
    EXPECT_EQ("ab\tc", token);
    EXPECT_TRUE(Toolbox::ReadTextToken(file, token));
    EXPECT_EQ("d", token);
    EXPECT_TRUE(Toolbox::ReadTextToken(file, token));
    EXPECT_EQ("", token);
}

TEST_P(TextStreamTest, ReadTextTokenSkipsLineEndsAndDropsCr)
{
    // Line ends in front of a token are skipped like blanks, and the CR before the LF does not
    // stay on 1.5.
    CGenericFile& file = Open("\r\n\n 1.5\r\n-2\n");
    std::string token;
    EXPECT_TRUE(Toolbox::ReadTextToken(file, token));
    EXPECT_EQ("1.5", token);
    EXPECT_TRUE(Toolbox::ReadTextToken(file, token));
    EXPECT_EQ("-2", token);
    EXPECT_TRUE(Toolbox::ReadTextToken(file, token));
    EXPECT_EQ("", token);
}

TEST_P(TextStreamTest, ReadTextWordDoesNotSkipBlanks)
{
    // Each blank ends a word, so the second of the two blanks gives an empty one. CR LF counts as
    // a single end: b is followed directly by c.
    CGenericFile& file = Open("a  b\r\nc");
    std::string word;
    EXPECT_TRUE(Toolbox::ReadTextWord(file, word));
    EXPECT_EQ("a", word);
    EXPECT_TRUE(Toolbox::ReadTextWord(file, word));
    EXPECT_EQ("", word);
    EXPECT_TRUE(Toolbox::ReadTextWord(file, word));
    EXPECT_EQ("b", word);
    EXPECT_TRUE(Toolbox::ReadTextWord(file, word));
    EXPECT_EQ("c", word);
    EXPECT_TRUE(Toolbox::ReadTextWord(file, word));
    EXPECT_EQ("", word);
}

TEST_P(TextStreamTest, SkipWhitespaceGivesBackTheFirstOtherCharacter)
{
    CGenericFile& file = Open(" \r\n x\ty");
    EXPECT_TRUE(Toolbox::SkipWhitespace(file));
    char c = 0;
    ASSERT_TRUE(file.ReadChar(&c));
    EXPECT_EQ('x', c);
    // A tab is not skipped.
    EXPECT_TRUE(Toolbox::SkipWhitespace(file));
    // Reading the tab here shows that the skip took nothing when the first character was not one
    // it skips.
    ASSERT_TRUE(file.ReadChar(&c));
    EXPECT_EQ('\t', c);
}

TEST_P(TextStreamTest, SkipWhitespaceAtTheEndGivesNothingBack)
{
    CGenericFile& file = Open("  \r\n");
    EXPECT_TRUE(Toolbox::SkipWhitespace(file));
    char c;
    // The failed read has to come before IsEOF, because a real file reports its end only after
    // one.
    EXPECT_FALSE(file.ReadChar(&c));
    EXPECT_TRUE(file.IsEOF());
}

// The names replace the index in the test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(MemoryAndRealFile, TextStreamTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? std::string("CFile") : std::string("CMemoryFile"); });

TEST(TextStreamWriteTest, LinesRoundTripThroughARealFile)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("lines.txt");
    {
        // The inner scope destroys the writing stream, so its data is in the file before the raw
        // read below.
        CFile file;
        ASSERT_TRUE(file.Open(path, 2));
        EXPECT_TRUE(Toolbox::WriteTextLine(file, "Version 1.0"));
        EXPECT_TRUE(Toolbox::WriteTextLine(file, "3"));
    }
    // Read without CFile first, so that an error made alike in writing and reading cannot cancel
    // itself out.
    const auto bytes = StreamTest::ReadRawFile(path);
    EXPECT_EQ("Version 1.0\r\n3\r\n", std::string(bytes.begin(), bytes.end()));
    CFile file;
    ASSERT_TRUE(file.Open(path, 1));
    std::string line;
    ASSERT_TRUE(Toolbox::ReadTextLine(file, line));
    EXPECT_EQ("Version 1.0", line);
    ASSERT_TRUE(Toolbox::ReadTextLine(file, line));
    EXPECT_EQ("3", line);
    EXPECT_FALSE(Toolbox::ReadTextLine(file, line));
}
