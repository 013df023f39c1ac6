/*
 * Converts between a kind with a 0-based index and the label shown for it. Format(kCurve, 11)
 * gives "c12", and Parse turns that back into kCurve and 11, ignoring whatever follows the number.
 */
#include "landmarks/CPrimitiveLabel.h"

#include <cstdio>

std::string CPrimitiveLabel::Format(int kind, int index)
{
    return std::string(1, LetterOfKind(kind)) + std::to_string(index + 1);
}

bool CPrimitiveLabel::Parse(const std::string& text, int& kind, int& index)
{
    char letter = 0;
    int number = 0;
    // %c does not skip white space, so a leading blank would be taken as the letter.
    if (std::sscanf(text.c_str(), "%c%d", &letter, &number) != 2)
        return false;
    kind = KindOfLetter(letter);
    index = number - 1;
    return true;
}

int CPrimitiveLabel::KindOfLetter(char letter)
{
    switch (letter)
    {
    case 's':
        return kSinglePoint;
    case 'c':
        return kCurve;
    case 'p':
        return kPatch;
    case 'f':
        return kFlexiblePatch;
    default:
        return kNone;
    }
}

char CPrimitiveLabel::LetterOfKind(int kind)
{
    switch (kind)
    {
    case kSinglePoint:
        return 's';
    case kCurve:
        return 'c';
    case kPatch:
        return 'p';
    case kFlexiblePatch:
        return 'f';
    default:
        return 0;
    }
}
