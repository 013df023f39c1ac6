#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}

// Reads the words and lines of a point-set text file held in memory. Words are separated by blanks, tabs
// and line ends; lines end at LF, CR LF or a CR alone (as old Macintosh programs write them). The scanner
// counts lines so that messages can name the place of a problem. A UTF-8 byte-order mark at the start of the
// text is skipped.
class CTextScanner
{
public:
    // Reads every byte from the stream's position to its end (at most maxBytes).
    // Returns false when the stream cannot be read or holds more than maxBytes.
    bool Load(Toolbox::CGenericFile& stream, std::size_t maxBytes = kDefaultMaxBytes);
    // Scans a copy of text.
    void Assign(const std::string& text);
    // Starts the scan again at the text's beginning (after a byte-order mark).
    void Rewind();

    // The next word; false (word empty) at the end of the data.
    bool NextWord(std::string& word);
    // The rest of the current line (without its line end); false at the end of the data.
    bool NextLine(std::string& line);
    // Reads the words that are left; answers how many there were.
    std::size_t SkipRemainingWords();
    // True when only separators are left.
    bool AtEnd();

    // Number of the line the scanner stands in, from 1.
    int GetLine() const { return m_line; }
    // Bytes not yet scanned.
    std::size_t GetRemaining() const { return m_text.size() - m_position; }

    // Splits a text into its words (blanks and tabs separate).
    static void SplitWords(const std::string& text, std::vector<std::string>& words);

    static constexpr std::size_t kDefaultMaxBytes = std::size_t(1) << 30;

private:
    static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool IsLineEnd(std::size_t position) const;
    void Advance();
    void SkipByteOrderMark();

    std::string m_text;
    std::size_t m_position = 0;
    int m_line = 1;
};
