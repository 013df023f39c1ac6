#include "project/CTextScanner.h"

#include "toolbox/CGenericFile.h"

namespace
{
// The UTF-8 byte-order mark that some editors put before a text.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
} // namespace

void CTextScanner::SkipByteOrderMark()
{
    if (m_text.compare(0, 3, kUtf8Mark) == 0)
        m_position = 3;
}

bool CTextScanner::Load(Toolbox::CGenericFile& stream, std::size_t maxBytes)
{
    m_text.clear();
    m_position = 0;
    m_line = 1;
    const long remaining = stream.GetRemaining();
    // A refusal here leaves the text empty, so a scan after a failed load is at its end at once.
    if (remaining < 0 || static_cast<unsigned long>(remaining) > maxBytes)
        return false;
    m_text.resize(static_cast<std::size_t>(remaining));
    if (remaining > 0 && !stream.ReadCharArray(m_text.data(), static_cast<unsigned>(remaining)))
    {
        m_text.clear();
        return false;
    }
    Rewind();
    return true;
}

void CTextScanner::Assign(const std::string& text)
{
    m_text = text;
    Rewind();
}

void CTextScanner::Rewind()
{
    m_position = 0;
    m_line = 1;
    SkipByteOrderMark();
}

// position must be below the text's size. In "a\r\nb" the CR at 1 is no end and the LF at 2 is, so
// the pair counts as one line.
bool CTextScanner::IsLineEnd(std::size_t position) const
{
    // A CR ends a line unless the LF after it does.
    return m_text[position] == '\n' ||
           (m_text[position] == '\r' && (position + 1 == m_text.size() || m_text[position + 1] != '\n'));
}

void CTextScanner::Advance()
{
    if (IsLineEnd(m_position))
        ++m_line;
    ++m_position;
}

bool CTextScanner::NextWord(std::string& word)
{
    word.clear();
    while (m_position < m_text.size() && IsSeparator(m_text[m_position]))
        Advance();
    const std::size_t start = m_position;
    // A word holds no line end, so the index can move here without Advance.
    while (m_position < m_text.size() && !IsSeparator(m_text[m_position]))
        ++m_position;
    word.assign(m_text, start, m_position - start);
    return !word.empty();
}

bool CTextScanner::NextLine(std::string& line)
{
    line.clear();
    if (m_position >= m_text.size())
        return false;
    while (m_position < m_text.size() && !IsLineEnd(m_position))
    {
        // A CR met here belongs to a CR LF, as a lone CR would have stopped the loop.
        if (m_text[m_position] != '\r')
            line.push_back(m_text[m_position]);
        ++m_position;
    }
    if (m_position < m_text.size())
        Advance();
    return true;
}

std::size_t CTextScanner::SkipRemainingWords()
{
    std::size_t count = 0;
    for (std::string word; NextWord(word);)
        ++count;
    return count;
}

bool CTextScanner::AtEnd()
{
    // Looks ahead with a copy, so that neither the index nor the line number moves.
    std::size_t position = m_position;
    while (position < m_text.size() && IsSeparator(m_text[position]))
        ++position;
    return position >= m_text.size();
}

void CTextScanner::SplitWords(const std::string& text, std::vector<std::string>& words)
{
    words.clear();
    CTextScanner scanner;
    scanner.Assign(text);
    std::string word;
    while (scanner.NextWord(word))
        words.push_back(word);
}
