#pragma once

#include "toolbox/CSimplePointSet.h"

#include <string>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}

// A point set with one name per point, and its text file, the named point list (".pts"):
//   Version 1.0
//   <n>
//   <name> <x> <y> <z>        one line per point, numbers as "% 1.7e"; a missing point has the
//                             missing-data text in place of each coordinate
//   (an empty line)
// Lines end in CR LF. Files without the version line hold the count and then "x y z" per point; their
// points are named "0", "1", ... Words are separated by blanks, tabs and line ends.
class CNamedPointSet
{
public:
    // The missing-data text used when a caller gives an empty one.
    static constexpr const char* kDefaultMissingValue = "9999";

    CNamedPointSet();
    ~CNamedPointSet();

    // Writes the list at the stream's position; the second flags are not written.
    // In:  missingValue - written for every coordinate of a missing point ("9999" when empty).
    // Returns false when a write failed. Precondition: names holds one name per point.
    bool Write(Toolbox::CGenericFile& stream, const std::string& missingValue) const;
    // Writes the list to path as a whole (a temporary file renamed over path). Out: error - why it failed.
    bool WriteFile(const std::string& path, const std::string& missingValue, std::string& error) const;

    // Reads a list from the stream's position. A coordinate equal to missingValue (ignoring case), or
    // "NA" (a missing value as R writes it, never a number), marks its point missing; every other
    // coordinate must be a number.
    // Out: points, names, wordsAfterPoints - replaced on success, unchanged on failure; error - on failure
    //      the line and what was expected. Returns false for a version line without a count, a count that is
    //      not a non-negative integer or exceeds what the data can hold, a word that is not a number, or data
    //      that ends before the last point.
    bool Read(Toolbox::CGenericFile& stream, const std::string& missingValue, std::string& error);
    // Reads path (Read). Out: error - names the file.
    bool ReadFile(const std::string& path, const std::string& missingValue, std::string& error);

    CSimplePointSet points;
    std::vector<std::string> names;
    // The surface normal of each point as the point extraction gives it (entry i for point i); empty when
    // none was given. Not part of the file: Read leaves it empty, Write ignores it.
    CSimplePointSet normals;
    // The number of words after the declared points that the last successful Read left unread.
    std::size_t wordsAfterPoints = 0;
    // The points the last successful Read took as missing from "NA" where missingValue is another text.
    int missingAsNa = 0;
    // Per point, how far each coordinate may lie from a stored value and still be that value, as the
    // file's digits hold it (ParseNumber); filled by Read, ignored by Write.
    std::vector<Toolbox::CPoint<float>> within;
};
