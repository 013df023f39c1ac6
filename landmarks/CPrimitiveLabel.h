#pragma once

#include <string>

// The short texts by which the primitive dialogs name a primitive: a kind letter (s single point, c curve,
// p patch, f flexible patch) followed by the 1-based index, as "s3" or "c12". A row's text is the only link
// between a list row and its primitive, so the dialogs read the kind and index back from it.
class CPrimitiveLabel
{
public:
    // Kind codes shared by the primitive dialogs and CLandmarkData::FindPrimitiveUsingPoint.
    static constexpr int kNone = 0;
    static constexpr int kSinglePoint = 1;
    static constexpr int kCurve = 2;
    static constexpr int kPatch = 3;
    static constexpr int kDimension = 4;
    static constexpr int kBasePlane = 5;
    static constexpr int kFlexiblePatch = 6;

    // The label of primitive index (0-based) of kind (single point, curve, patch or flexible patch).
    static std::string Format(int kind, int index);
    // Reads a text that starts with a kind letter and a number ("c2", "c2 (RM12)").
    // Out: kind - kSinglePoint, kCurve, kPatch, kFlexiblePatch, or kNone for another first letter;
    //      index - the number minus 1. Both unchanged on false.
    // Returns false when the text does not start with a character followed by a number.
    static bool Parse(const std::string& text, int& kind, int& index);
    // The kind of a kind letter ('s', 'c', 'p', 'f'); kNone for any other character.
    static int KindOfLetter(char letter);
    // The letter of a kind; 0 for the kinds without one.
    static char LetterOfKind(int kind);
};
