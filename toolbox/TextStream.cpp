/*
 * Writes and reads lines and blank-separated words on a binary stream. The readers fetch
 * characters through NextChar, which treats the end of the data and a failed read alike, except
 * that ReadTextLine scans the buffer of a memory file directly. A reader leaves the stream just
 * behind the delimiter it consumed, so different readers can follow each other on one stream.
 */
#include "toolbox/TextStream.h"

#include "toolbox/CGenericFile.h"
#include "toolbox/CMemoryFile.h"

#include <cctype>
#include <cstring>

namespace Toolbox
{

namespace
{

// The next character, or false at the end of the data (IsEOF before the read, or a failed read).
inline bool NextChar(CGenericFile& file, char& c)
{
    if (file.IsEOF())
        return false;
    return file.ReadChar(&c);
}

// ReadTextLine straight over a memory file's buffer: same result, without a call per character.
bool ReadTextLineInMemory(CMemoryFile& file, std::string& text)
{
    text.clear();
    const unsigned size = file.GetSize();
    const unsigned start = static_cast<unsigned>(file.Tell());
    if (start >= size)
        return false;
    const char* begin = reinterpret_cast<const char*>(file.GetBuffer()) + start;
    const unsigned left = size - start;
    const void* found = std::memchr(begin, '\n', left);
    // For "ab\r\ncd" read from 0 the length is 3, the text becomes "ab" and the position moves to
    // 4. Without a line feed the rest of the data is the line.
    const unsigned length = found ? static_cast<unsigned>(static_cast<const char*>(found) - begin) : left;
    text.reserve(length);
    for (unsigned i = 0; i < length; ++i)
    {
        if (begin[i] != '\r')
            text.push_back(begin[i]);
    }
    // The scan bypassed the stream's position, so it is moved here, past the line feed if there
    // was one.
    file.Seek(static_cast<long>(start + length + (found ? 1 : 0)), CGenericFile::kSeekSet);
    return true;
}

} // namespace

bool WriteTextLine(CGenericFile& file, const std::string& text)
{
    static const char kLineEnd[2] = {'\r', '\n'};
    const bool wrote = file.WriteCharArray(text.data(), static_cast<unsigned>(text.size()));
    // The line end is written even when the text failed, and the result is true only if both
    // writes succeeded.
    return file.WriteCharArray(kLineEnd, 2) && wrote;
}

bool WriteTextWord(CGenericFile& file, const std::string& text)
{
    const char blank = ' ';
    const bool wrote = file.WriteCharArray(text.data(), static_cast<unsigned>(text.size()));
    return file.WriteChar(&blank) && wrote;
}

bool ReadTextLine(CGenericFile& file, std::string& text)
{
    if (file.IsMemoryFile())
    {
        // A stream that calls itself a memory file but is of another class goes on to the general
        // loop.
        if (auto* memory = dynamic_cast<CMemoryFile*>(&file))
            return ReadTextLineInMemory(*memory, text);
    }
    text.clear();
    char c;
    while (NextChar(file, c))
    {
        if (c == '\n')
            return true;
        if (c != '\r')
            text.push_back(c);
    }
    // Reached only when no further character could be read. A last line without a line feed still
    // counts as a line; an empty one was already answered in the loop.
    return !text.empty() || !file.IsEOF();
}

bool ReadLine(CGenericFile& file, std::string& text)
{
    // The result is dropped, so a caller sees the end of the data as an empty line.
    ReadTextLine(file, text);
    return true;
}

bool ReadTextToken(CGenericFile& file, std::string& text)
{
    text.clear();
    char c;
    do
    {
        if (!NextChar(file, c))
            return true;
    } while (std::isspace(static_cast<unsigned char>(c)));
    // c already holds the first character of the token. A tab is skipped before a token but kept
    // inside it, so "\ta\tb " yields "a\tb".
    for (;;)
    {
        if (c == ' ' || c == '\n')
            return true;
        if (c != '\r')
            text.push_back(c);
        if (!NextChar(file, c))
            return true;
    }
}

bool ReadTextWord(CGenericFile& file, std::string& text)
{
    text.clear();
    char c;
    while (NextChar(file, c))
    {
        if (c == ' ' || c == '\n')
            break;
        if (c != '\r')
            text.push_back(c);
    }
    return true;
}

bool SkipWhitespace(CGenericFile& file)
{
    char c;
    while (NextChar(file, c))
    {
        // A tab is not skipped here, unlike in ReadTextToken.
        if (c != ' ' && c != '\r' && c != '\n')
        {
            file.Seek(-1, CGenericFile::kSeekCur);
            break;
        }
    }
    return true;
}

} // namespace Toolbox
