#pragma once

#include <string>

// A message box's text kept to what a box on the screen can show. Lines end at "\r\n" or "\n" and are
// counted in rows of `columns` characters (UTF-8 characters counted once each); paragraphs are separated by
// empty lines.
namespace Platform
{

struct CShortenedMessage
{
    std::string shown;      // the text to show in the box
    bool shortened = false; // true when shown leaves part of the text out
};

// When the text needs more than rows rows, its lists are shortened so that the rest of the message (its
// question, above all) stays in view:
// - a line longer than three rows that lists names keeps its first part, cut after a ", " outside quotes,
//   and says how many of the list's ", "-separated items follow ("..., and 1,996 more"); a cut inside
//   brackets counts the items up to the bracket's end and closes every bracket left open, keeping the rest
//   of the line when it fits ("(s1 with s1, ..., and 21 more)."). Items are names where each has a few
//   words and none opens a clause ("or ...", "which ..."); a list ends with its sentence;
// - another line that fits in four rows is kept whole (a long name wraps rather than being cut);
// - a longer line of sentences keeps the whole sentences that fit in three rows, or its first sentence
//   where that takes four, and "..."; else it is cut at a space;
// - a paragraph after a cut line loses its leading sentences that refer back ("one of them", "it"), as
//   what they refer to may be cut; a paragraph left empty goes;
// - then, the paragraph of most lines first, a paragraph keeps its first five lines and a line "and N more"
//   (N the lines left out, with thousands separators, indented as the last line shown), until the text fits;
// - what still does not fit keeps its first rows, "and N more lines" (N the text's lines left out, those an
//   "and N more" line stood for among them) and its last paragraph (the closing words: a question, the
//   figures) where that takes at most half of the rows.
// Lines of the result end with "\n". A text that fits comes back as it is.
CShortenedMessage ShortenMessage(const std::string& text, int columns, int rows);

// count with a comma between each group of three digits: "1,996".
std::string WithThousandsSeparators(std::size_t count);

} // namespace Platform
