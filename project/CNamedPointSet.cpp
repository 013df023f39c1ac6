/*
 * Turns a named point list into text and back. Write formats one line per point onto a stream, and
 * WriteFile runs it on a memory file first, then hands the finished bytes to WriteWholeFile. Read
 * loads the stream into a scanner, settles from the first word whether rows carry names, checks
 * the count, then takes each row through ReadCoordinates. Results gather in locals and reach the
 * members only after the last row has parsed, so a failed Read leaves the earlier set in place.
 * ReadFile opens the path and adds it to Read's error text.
 */
#include "project/CNamedPointSet.h"

#include "project/CTextScanner.h"
#include "project/DescribeNumberLayout.h"
#include "project/ParseNumber.h"

#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/TextStream.h"
#include "toolbox/WriteWholeFile.h"

namespace
{

// Returns a reference, not a copy: either to the caller's string, which must outlive the result,
// or to the static default, which lasts as long as the program.
const std::string& MissingText(const std::string& missingValue)
{
    static const std::string kDefault = CNamedPointSet::kDefaultMissingValue;
    return missingValue.empty() ? kDefault : missingValue;
}

// R's text for a missing value, which no number is read as.
constexpr const char* kRMissing = "NA";

// Reads three coordinates; the missing-data word, or R's "NA" (isNa), marks the point missing. false
// with error otherwise.
bool ReadCoordinates(CTextScanner& scanner, const std::string& missing, int index,
                     Toolbox::CPoint<float>& point, Toolbox::CPoint<float>& within, bool& isMissing,
                     bool& isNa, std::string& error)
{
    isNa = false;
    float values[3] = {0, 0, 0};
    float tolerances[3] = {0, 0, 0};
    // One missing coordinate is enough to mark the whole point. The loop still goes on to the
    // third word, so that the scanner stands at the next row afterwards.
    isMissing = false;
    for (int k = 0; k < 3; ++k)
    {
        float& value = values[k];
        std::string word;
        if (!scanner.NextWord(word))
        {
            error = "the data ends at point " + std::to_string(index + 1);
            return false;
        }
        // The missing word is compared before any number is parsed, because a text such as "9999"
        // would also read as a coordinate. The comparison is by text: with "9999" set, "9999.0"
        // does not match here. When the setting itself is "NA", this branch takes it and isNa
        // stays false.
        if (EqualNoCase(word, missing))
            isMissing = true;
        else if (word == kRMissing)
            isMissing = isNa = true;
        else if (!ParseNumber(word, value, tolerances[k]) && IsDecimalCommaNumber(word))
        {
            error = "line " + std::to_string(scanner.GetLine()) + ": point " + std::to_string(index + 1) +
                    " has \"" + word +
                    "\", a number written with a decimal comma; a point list writes its "
                    "numbers with a decimal point (\"1.5\"): save it so and import it again";
            return false;
        }
        else if (!ParseNumber(word, value, tolerances[k]))
        {
            // A more specific explanation of the word's layout wins; the general message is built
            // only when there is none.
            error = DescribeNumberLayout(word, scanner.GetLine());
            if (!error.empty())
                return false;
            error = "line " + std::to_string(scanner.GetLine()) + ": point " + std::to_string(index + 1) +
                    " has \"" + word + "\" where a number is expected (a missing landmark is given as \"" +
                    missing + "\", the setting \"Missing value\" under Tools > Options..., or as NA)";
            return false;
        }
    }
    point = Toolbox::CPoint<float>(values[0], values[1], values[2]);
    within = Toolbox::CPoint<float>(tolerances[0], tolerances[1], tolerances[2]);
    return true;
}

} // namespace

CNamedPointSet::CNamedPointSet() = default;

CNamedPointSet::~CNamedPointSet() = default;

bool CNamedPointSet::Write(Toolbox::CGenericFile& stream, const std::string& missingValue) const
{
    const std::string& missing = MissingText(missingValue);
    const int count = points.GetCount();
    bool ok = Toolbox::WriteTextLine(stream, "Version 1.0") &&
              Toolbox::WriteTextLine(stream, std::to_string(count));
    for (int i = 0; ok && i < count; ++i)
    {
        // Binding to a const reference keeps the chosen string alive for this pass of the loop,
        // and the size test keeps the index inside names.
        const std::string& name = static_cast<std::size_t>(i) < names.size() ? names[i] : std::string();
        std::string line = name;
        if (points.IsMissing(i))
            line += " " + missing + " " + missing + " " + missing;
        else
        {
            const Toolbox::CPoint<float>& p = *points.GetPoint(i);
            line += " " + FormatExponent(p.x) + " " + FormatExponent(p.y) + " " + FormatExponent(p.z);
        }
        ok = Toolbox::WriteTextLine(stream, line);
    }
    return ok && Toolbox::WriteTextLine(stream, "");
}

bool CNamedPointSet::WriteFile(const std::string& path, const std::string& missingValue,
                               std::string& error) const
{
    // The text is completed in memory before path is touched, so a failure while formatting leaves
    // an existing file as it was. After Write, Tell gives the number of bytes written.
    Toolbox::CMemoryFile text;
    if (!Write(text, missingValue))
    {
        error = path + ": there is not enough memory to write the points.";
        return false;
    }
    return WriteWholeFile(path, {text.GetBuffer(), static_cast<std::size_t>(text.Tell())}, error);
}

bool CNamedPointSet::Read(Toolbox::CGenericFile& stream, const std::string& missingValue, std::string& error)
{
    const std::string& missing = MissingText(missingValue);
    CTextScanner scanner;
    if (!scanner.Load(stream))
    {
        error = "the point list could not be read";
        return false;
    }
    std::string word;
    std::string countText;
    scanner.NextWord(word);
    if (EqualNoCase(word, "Version"))
    {
        std::string version;
        if (!scanner.NextLine(version))
        {
            error = "the version line is not followed by a count";
            return false;
        }
        std::vector<std::string> words;
        CTextScanner::SplitWords(version, words);
        if (words.size() == 1 && EqualNoCase(words[0], "1.0"))
            stream.SetVersion(256);
        else if (words.size() == 1 && IsDecimalCommaNumber(words[0]))
        {
            error = "line 1: the version \"" + words[0] +
                    "\" is written with a decimal comma, as a "
                    "spreadsheet set to such a language saves it; a point list writes its numbers with a "
                    "decimal point (\"Version 1.0\", \"1.5\"): save it so and import it again";
            return false;
        }
        if (!scanner.NextWord(countText))
        {
            error = "the version line is not followed by a count";
            return false;
        }
    }
    else
    {
        // Without a version line the first word was already the count. Setting 0 also clears a
        // version the stream may have carried before.
        stream.SetVersion(0);
        countText = word;
    }
    // A nonzero version means that each row starts with a name; at version 0 a row is just three
    // coordinates.
    const bool named = stream.GetVersion() != 0;
    // The count is bounded by the text left, at six bytes a point: with 60 bytes remaining, 10
    // points are accepted and 11 refused. This comes before the reserves below, so that a huge
    // count in a short file cannot ask for memory.
    int count = 0;
    // Every point takes at least three one-character words and their separators.
    if (!ParseNumber(countText, count) || count < 0 ||
        static_cast<std::size_t>(count) > scanner.GetRemaining() / 6)
    {
        error = "line " + std::to_string(scanner.GetLine()) + ": \"" + countText +
                "\" is not a point count that the file can hold";
        return false;
    }
    CSimplePointSet readPoints;
    std::vector<std::string> readNames;
    std::vector<Toolbox::CPoint<float>> readWithin;
    readPoints.Reserve(count);
    readNames.reserve(static_cast<std::size_t>(count));
    int naPoints = 0;
    for (int i = 0; i < count; ++i)
    {
        // The index serves as the name in a list without names, so the first point is "0", while
        // error messages count from 1. In a named list the next word replaces it.
        std::string name = std::to_string(i);
        if (named && !scanner.NextWord(name))
        {
            error = "the data ends at point " + std::to_string(i + 1) + " of " + std::to_string(count);
            return false;
        }
        // The line is noted before the coordinates are read, since the scanner may move on to
        // later lines. A row "A,1,2,3" is taken whole as the name, and its coordinates are then
        // sought in the next row; the error must still point to this one.
        const int nameLine = scanner.GetLine();
        Toolbox::CPoint<float> point, tolerance;
        bool isMissing = false;
        bool isNa = false;
        if (!ReadCoordinates(scanner, missing, i, point, tolerance, isMissing, isNa, error))
        {
            // A row written whole as one word: its name and values separated by commas or semicolons.
            if (const std::string layout = named ? DescribeNamedRowLayout(name, nameLine) : std::string();
                !layout.empty())
                error = layout;
            return false;
        }
        // Counts points, not words: a row "NA NA NA" adds 1.
        naPoints += isNa ? 1 : 0;
        readWithin.push_back(tolerance);
        // Numbers standing beside a missing word are dropped and a default point is stored. A
        // missing point still gets its entry in all three lists, which keeps their indices
        // matched.
        readPoints.AddPoint(isMissing ? Toolbox::CPoint<float>() : point, isMissing, 0);
        readNames.push_back(std::move(name));
    }
    const std::size_t after = scanner.SkipRemainingWords();
    // Nothing from here on can return false, so the members change together.
    points = readPoints;
    names = std::move(readNames);
    within = std::move(readWithin);
    wordsAfterPoints = after;
    missingAsNa = naPoints;
    return true;
}

bool CNamedPointSet::ReadFile(const std::string& path, const std::string& missingValue, std::string& error)
{
    Toolbox::CFile file;
    if (!file.Open(path, Toolbox::CGenericFile::kAccessRead))
    {
        error = path + ": the file could not be opened.";
        return false;
    }
    std::string why;
    if (!Read(file, missingValue, why))
    {
        error = path + ": " + why + ".";
        return false;
    }
    return true;
}
