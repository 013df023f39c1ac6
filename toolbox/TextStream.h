#pragma once

#include <string>

// Text routines of Part 2.160 over any binary stream. Writers end lines with CR LF; line readers drop CR
// and end a line at LF. The readers test IsEOF before every character and also stop at a character read
// that fails (a Toolbox::CFile reports its end only after a failed read).
namespace Toolbox
{

class CGenericFile;

// Writes the characters of text, then CR (13) and LF (10). Answers true.
bool WriteTextLine(CGenericFile& file, const std::string& text);

// Writes the characters of text, then one blank. Answers true.
bool WriteTextWord(CGenericFile& file, const std::string& text);

// Empties text, then appends characters up to the next LF or the end of the data; LF is consumed and not
// stored, CR is dropped. False only when text stays empty and the stream is at its end.
bool ReadTextLine(CGenericFile& file, std::string& text);

// As ReadTextLine; always true.
bool ReadLine(CGenericFile& file, std::string& text);

// Empties text; at the end of the data answers at once; skips leading characters for which isspace
// holds, then appends until a blank or LF (consumed, not stored); CR is dropped, every other character
// (tab included) is appended. Always true.
bool ReadTextToken(CGenericFile& file, std::string& text);

// Empties text, then appends until a blank or LF (consumed, not stored) or the end of the data; CR is
// dropped. Leading blanks are not skipped: two blanks in a row yield an empty word. Always true.
bool ReadTextWord(CGenericFile& file, std::string& text);

// Reads and drops blanks, CR and LF; the first other character is given back by seeking one byte back.
// Always true.
bool SkipWhitespace(CGenericFile& file);

} // namespace Toolbox
