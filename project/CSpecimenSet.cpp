#include "project/CSpecimenSet.h"

#include "project/CNamedPointSet.h"
#include "project/CTextScanner.h"
#include "project/DescribeNumberLayout.h"
#include "project/DescribeWindows1252Reading.h"
#include "project/ParseNumber.h"
#include "project/SplitPath.h"

#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/TextStream.h"
#include "toolbox/ValidUtf8.h"
#include "toolbox/Windows1252ToUtf8.h"
#include "toolbox/WriteWholeFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>

namespace
{

// The NTSys matrix header as read.
struct CNtsysHeader
{
    int rows = 0;
    int columns = 0;
    int dimension = 0;
    bool labelled = false;
    bool declaresMissing = false;
    std::string missing = "9999";
};

// text without its leading and trailing blanks and tabs.
std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The next line that is neither empty nor a comment (beginning with an apostrophe or a double quote).
// While the title is still empty, a comment line with more than blanks after its mark gives it: that text
// without the mark and its outer blanks. Out: comments - when given, each comment line's text after its
// mark. Empty at the end of the data.
std::string ReadHeaderLine(CTextScanner& scanner, std::string& title, int* lineNumber = nullptr,
                           std::vector<std::string>* comments = nullptr)
{
    std::string line;
    for (int number = scanner.GetLine(); scanner.NextLine(line); number = scanner.GetLine())
    {
        if (lineNumber != nullptr)
            *lineNumber = number;
        std::vector<std::string> words;
        CTextScanner::SplitWords(line, words);
        if (words.empty())
            continue;
        if (line[0] == '\'' || line[0] == '"')
        {
            if (title.empty())
                title = TrimBlanks(line.substr(1));
            if (comments != nullptr)
                comments->push_back(line.substr(1));
            continue;
        }
        return line;
    }
    return {};
}

// The integer after dropping the leading characters that are not digits; -1 when no digit follows.
int DimensionValue(const std::string& word)
{
    std::size_t i = 0;
    while (i < word.size() && !std::isdigit(static_cast<unsigned char>(word[i])))
        ++i;
    int value = 0;
    std::size_t digits = 0;
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])) && digits < 6; ++i, ++digits)
        value = value * 10 + (word[i] - '0');
    return digits > 0 ? value : -1;
}

// The dimension word: "DIM" takes the next word (and the one after an "="), "DIM=" the next.
int ParseDimension(const std::vector<std::string>& words, std::size_t index)
{
    auto word = [&](std::size_t i) { return i < words.size() ? words[i] : std::string(); };
    std::string text = word(index);
    if (EqualNoCase(text, "DIM"))
    {
        text = word(index + 1);
        if (text == "=")
            text = word(index + 2);
    }
    else if (EqualNoCase(text, "DIM="))
        text = word(index + 1);
    return DimensionValue(text);
}

// Why a header line does not begin with the matrix type 1, when its look shows a cause: a file in UTF-16
// (its bytes hold zeros or begin with a UTF-16 byte-order mark), a comment written with "#", values
// separated by commas. The general reason otherwise.
std::string ExplainBadHeader(const std::string& line, int lineNumber)
{
    if (line.find('\0') != std::string::npos || line.rfind("\xFF\xFE", 0) == 0 ||
        line.rfind("\xFE\xFF", 0) == 0)
        return "the file is written in UTF-16 (two bytes per character), which is not read: save it as plain "
               "text (ASCII or UTF-8) and import it again";
    const std::string trimmed = TrimBlanks(line);
    if (!trimmed.empty() && trimmed[0] == '#')
        return "line " + std::to_string(lineNumber) +
               " begins with \"#\", which is not read as a comment: comment lines begin with an apostrophe "
               "(') or a double quote";
    if (const std::size_t comma = trimmed.find(',');
        comma != std::string::npos && TrimBlanks(trimmed.substr(0, comma)) == "1")
        return "the header line (line " + std::to_string(lineNumber) +
               ") separates its values by commas: separate them by blanks, as in \"1 3L 30 0 Dim=3\"";
    if (const std::size_t semicolon = trimmed.find(';');
        semicolon != std::string::npos && TrimBlanks(trimmed.substr(0, semicolon)) == "1")
        return "the header line (line " + std::to_string(lineNumber) +
               ") separates its values by semicolons, as a spreadsheet saves a CSV file where the comma is "
               "the decimal separator; values are read separated by blanks or tabs, with a decimal point. "
               "Save the sheet as text separated by tabs, with a point as the decimal separator (or replace "
               "each \";\" by a blank and each \",\" by a point) and import the file again";
    return "the header line does not begin with the matrix type 1";
}

bool ParseHeader(const std::string& line, int lineNumber, CNtsysHeader& header, std::string& error)
{
    std::vector<std::string> words;
    CTextScanner::SplitWords(line, words);
    if (words.empty() || words[0] != "1")
    {
        error = ExplainBadHeader(line, lineNumber);
        return false;
    }
    std::string rows = words.size() > 1 ? words[1] : std::string();
    if (!rows.empty() && (rows.back() == 'L' || rows.back() == 'l'))
    {
        header.labelled = true;
        rows.pop_back();
    }
    if (!ParseNumber(rows, header.rows) || header.rows < 0 || words.size() < 3 ||
        !ParseNumber(words[2], header.columns) || header.columns < 0)
    {
        error = "the header line does not give the row and column counts";
        return false;
    }
    std::size_t next = 4;
    if (words.size() > 3 && words[3] == "1")
    {
        if (words.size() < 5)
        {
            error = "the header line declares missing data but gives no missing-data text";
            return false;
        }
        header.declaresMissing = true;
        header.missing = words[4];
        next = 5;
    }
    header.dimension = ParseDimension(words, next);
    if (header.dimension < 1 || header.dimension > 3)
    {
        error = "the header line gives no dimension of 1, 2 or 3";
        return false;
    }
    return true;
}

// The header line that declares word the missing value ("1 3L 30 1 NA Dim=3" with the file's own counts).
std::string DeclaringHeader(const CNtsysHeader& header, const std::string& word)
{
    return "1 " + std::to_string(header.rows) + (header.labelled ? "L " : " ") +
           std::to_string(header.columns) + " 1 " + word + " Dim=" + std::to_string(header.dimension);
}

// After a value that is not a number: how the header declares it the missing value, in place of the one
// the header declares, if any.
std::string ExplainMissingDeclaration(const CNtsysHeader& header, const std::string& word)
{
    const std::string example = DeclaringHeader(header, word);
    if (header.declaresMissing)
        return " (the header line declares \"" + header.missing + "\" as the missing value); if \"" + word +
               "\" marks a missing landmark, declare it in place of \"" + header.missing + "\", as in \"" +
               example + "\"";
    return ". The header line declares no missing value; if \"" + word +
           "\" marks a missing landmark, declare it after the column count, a 1 and the value, as in \"" +
           example + "\"";
}

// Out: advice - after a value that is not a number, how a missing value is declared; laidOut - error says
// how the values were written (a decimal comma, commas or semicolons between them: DescribeNumberLayout),
// which explains the failure whole.
bool ReadPoints(CTextScanner& scanner, const CNtsysHeader& header, int count, CSimplePointSet& points,
                std::vector<Toolbox::CPoint<float>>& within, std::string& error, std::string& advice,
                bool& laidOut)
{
    points.Reserve(count);
    within.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        float values[3] = {0, 0, 0};
        float tolerances[3] = {0, 0, 0};
        bool missing = false;
        for (int k = 0; k < header.dimension; ++k)
        {
            std::string word;
            if (!scanner.NextWord(word))
            {
                error = "the data ends before the last value";
                return false;
            }
            if (header.declaresMissing && EqualNoCase(word, header.missing))
                missing = true;
            else if (!ParseNumber(word, values[k], tolerances[k]))
            {
                error = DescribeNumberLayout(word, scanner.GetLine());
                laidOut = !error.empty();
                if (laidOut)
                    return false;
                error = "line " + std::to_string(scanner.GetLine()) + ": \"" + word + "\" is not a number";
                advice = ExplainMissingDeclaration(header, word);
                return false;
            }
        }
        const Toolbox::CPoint<float> point =
            missing ? Toolbox::CPoint<float>() : Toolbox::CPoint<float>(values[0], values[1], values[2]);
        points.AddPoint(point, missing, 0);
        within.emplace_back(tolerances[0], tolerances[1], tolerances[2]);
    }
    return true;
}

// Labels written in double quotes (as spreadsheet and statistics programs write text), which are read as
// comments, and R's row of column names (DescribeColumnNameRow): the first line after the header, before
// any line of numbers, that is such a row or begins with a double quote, as a reason for the user; empty
// when there is none. The scanner stands after the header line.
std::string FindMisreadLine(CTextScanner& scanner)
{
    std::string line;
    std::vector<std::string> words;
    float value = 0;
    for (int number = scanner.GetLine(); scanner.NextLine(line); number = scanner.GetLine())
    {
        CTextScanner::SplitWords(line, words);
        if (words.empty())
            continue;
        if (std::string row = DescribeColumnNameRow(line, number); !row.empty())
            return row;
        if (line[0] == '"')
            return "line " + std::to_string(number) + " holds the label " + TrimBlanks(line) +
                   ", but labels in double quotes are read as comments: write the labels without quotes";
        if (ParseNumber(words[0], value))
            return {};
    }
    return {};
}

// Says why the values of a labelled matrix could not be read, when the labels show it: one-word lines
// that are no numbers after the labels are labels the header's row count leaves out (said after error); a
// label line of several words is several labels on one line, while labels are read one per line (said
// instead of error, which only follows from it); labels in double quotes were read as comments, or R's row
// of column names stands among the labels (FindMisreadLine, said instead of error, before the other causes).
void ExplainLabelFailure(CTextScanner& scanner, const CNtsysHeader& header, std::string& error)
{
    scanner.Rewind();
    std::string title;
    int headerLine = 0;
    ReadHeaderLine(scanner, title, &headerLine);
    if (const std::string quoted = FindMisreadLine(scanner); !quoted.empty())
    {
        error = quoted;
        return;
    }
    scanner.Rewind();
    ReadHeaderLine(scanner, title);
    int wideLine = 0;
    std::size_t wideWords = 0;
    std::vector<std::string> words;
    for (int row = 0; row < header.rows; ++row)
    {
        int line = 0;
        CTextScanner::SplitWords(ReadHeaderLine(scanner, title, &line), words);
        if (words.size() > 1 && wideLine == 0)
        {
            wideLine = line;
            wideWords = words.size();
        }
    }
    int more = 0;
    for (float value = 0;; ++more)
    {
        CTextScanner::SplitWords(ReadHeaderLine(scanner, title), words);
        if (words.size() != 1 || ParseNumber(words[0], value))
            break;
    }
    const std::string rows = std::to_string(header.rows);
    if (more > 0)
        error += ": the header (line " + std::to_string(headerLine) + ") announces " + rows +
                 " labelled rows (" + rows + "L), but " + std::to_string(header.rows + more) +
                 " labels follow it. Was a row added without raising the header's row count to " +
                 std::to_string(header.rows + more) + "L?";
    else if (wideLine > 0)
        error = rows + " labels were expected before the values; line " + std::to_string(wideLine) +
                " holds " + std::to_string(wideWords) +
                " words. Labels are read one per line: put each label on a line of its own";
}

// When rows of values were read as labels (labels in double quotes are comments, so the values' first
// lines took their place), says the first of them as DescribeNumberLayout says it, in place of the line
// where the values' reading failed, then the quoted label. Leaves error as it is otherwise.
void ExplainValuesReadAsLabels(CTextScanner& scanner, const std::vector<CSpecimenSet::CSpecimen>& specimens,
                               const std::vector<int>& labelLines, std::string& error)
{
    std::vector<std::string> words;
    for (std::size_t row = 0; row < specimens.size() && row < labelLines.size(); ++row)
    {
        CTextScanner::SplitWords(specimens[row].name, words);
        const std::string said =
            words.empty() ? std::string() : DescribeNumberLayout(words[0], labelLines[row]);
        if (said.empty())
            continue;
        error = said;
        scanner.Rewind();
        std::string title;
        ReadHeaderLine(scanner, title);
        if (const std::string quoted = FindMisreadLine(scanner); !quoted.empty())
            error += ". Also, " + quoted;
        return;
    }
}

// Reads each label (and the title) that is not UTF-8 as Windows-1252 (a file saved as "ANSI" by a
// spreadsheet on Windows). Labels that are UTF-8 are kept: a file put together from a UTF-8 export and
// ANSI rows holds both, and reading its UTF-8 labels as Windows-1252 would garble them. Out: notes - one
// sentence when any was read so.
void ReadLabelsAsUtf8(std::vector<CSpecimenSet::CSpecimen>& specimens, std::string& title,
                      std::vector<std::string>& notes)
{
    std::string example;
    bool keptUtf8 = false; // a label beyond ASCII that was UTF-8 already
    const auto read = [&](std::string& text)
    {
        bool converted = false;
        text = Utf8OrWindows1252(text, converted);
        if (converted && example.empty())
            example = text;
        keptUtf8 = keptUtf8 ||
                   (!converted && std::any_of(text.begin(), text.end(),
                                              [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    };
    for (CSpecimenSet::CSpecimen& specimen : specimens)
        read(specimen.name);
    read(title);
    if (!example.empty())
        notes.push_back(DescribeWindows1252Reading(
            keptUtf8 ? "Some labels of the file are" : "The labels of the file are", example));
}

// The comment that names the rows, before its words.
constexpr const char* kRowsComment = "Rows:";

// The row names a "Rows:" comment among comments gives, when it holds exactly count names; else none.
std::vector<std::string> FindRowNames(const std::vector<std::string>& comments, int count)
{
    const std::string mark = kRowsComment;
    for (const std::string& comment : comments)
    {
        const std::string text = TrimBlanks(comment);
        if (text.compare(0, mark.size(), mark) != 0)
            continue;
        std::vector<std::string> names;
        CTextScanner::SplitWords(text.substr(mark.size()), names);
        if (static_cast<int>(names.size()) == count)
            return names;
    }
    return {};
}

// The line that gives a specimen's label as the reader takes it back: "Set %d" for an empty name, a blank
// before a label that begins with a comment's mark (an apostrophe or a double quote) or with a UTF-8
// byte-order mark (which the reader's word scan skips at a line's start, so that a label of a mark alone
// would read as no label; the reader drops the line's outer blanks), and a line end inside the label
// (which would end the line early) as a blank.
std::string LabelLine(const std::string& name, std::size_t index)
{
    if (TrimBlanks(name).empty())
        return "Set " + std::to_string(index);
    std::string line = name;
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    const bool mark = line[0] == '\'' || line[0] == '"' || line.rfind("\xEF\xBB\xBF", 0) == 0;
    return mark ? " " + line : line;
}

} // namespace

CSpecimenSet::CSpecimenSet() = default;

CSpecimenSet::~CSpecimenSet() = default;

bool CSpecimenSet::HaveEqualCounts() const
{
    for (const CSpecimen& specimen : m_specimens)
    {
        if (specimen.points.GetCount() != m_specimens.front().points.GetCount())
            return false;
    }
    return true;
}

bool CSpecimenSet::WriteNtsys(Toolbox::CGenericFile& stream, const std::string& missingValue) const
{
    if (m_specimens.empty() || !HaveEqualCounts())
        return false;
    const std::string missing = missingValue.empty() ? CNamedPointSet::kDefaultMissingValue : missingValue;
    const int count = m_specimens.front().points.GetCount();
    bool ok = true;
    if (!m_title.empty())
        ok = Toolbox::WriteTextLine(stream, "'" + m_title);
    ok = ok && Toolbox::WriteTextLine(stream, "'Landmarks written by Tessorel");
    if (ok && static_cast<int>(m_rowNames.size()) == count)
    {
        std::string rows = std::string("'") + kRowsComment;
        for (const std::string& name : m_rowNames)
            rows += " " + name;
        ok = Toolbox::WriteTextLine(stream, rows);
    }
    ok = ok && Toolbox::WriteTextLine(stream, "1 " + std::to_string(m_specimens.size()) + "L " +
                                                  std::to_string(3 * count) + " 1 " + missing + " Dim=3");
    ok = ok && Toolbox::WriteTextLine(stream, "");
    for (std::size_t i = 0; ok && i < m_specimens.size(); ++i)
        ok = Toolbox::WriteTextLine(stream, LabelLine(m_specimens[i].name, i));
    for (std::size_t s = 0; ok && s < m_specimens.size(); ++s)
    {
        const CSimplePointSet& points = m_specimens[s].points;
        ok = Toolbox::WriteTextLine(stream, "");
        for (int i = 0; ok && i < count; ++i)
        {
            if (points.IsMissing(i))
                ok = Toolbox::WriteTextLine(stream, "  " + missing + "  " + missing + "  " + missing);
            else
            {
                const Toolbox::CPoint<float>& p = *points.GetPoint(i);
                ok = Toolbox::WriteTextLine(stream, "  " + FormatExponent(p.x) + "  " + FormatExponent(p.y) +
                                                        "  " + FormatExponent(p.z));
            }
        }
    }
    return ok && Toolbox::WriteTextLine(stream, "");
}

bool CSpecimenSet::WriteNtsysFile(const std::string& path, const std::string& missingValue,
                                  std::string& error) const
{
    if (m_specimens.empty() || !HaveEqualCounts())
    {
        error = path + ": the specimens do not all have the same number of points.";
        return false;
    }
    Toolbox::CMemoryFile text;
    if (!WriteNtsys(text, missingValue))
    {
        error = path + ": there is not enough memory to write the points.";
        return false;
    }
    return WriteWholeFile(path, {text.GetBuffer(), static_cast<std::size_t>(text.Tell())}, error);
}

bool CSpecimenSet::ReadNtsys(Toolbox::CGenericFile& stream, std::string& error, const std::string& source)
{
    CTextScanner scanner;
    if (!scanner.Load(stream))
    {
        error = "the matrix could not be read";
        return false;
    }
    std::string title;
    int headerLine = 0;
    std::vector<std::string> comments;
    const std::string line = ReadHeaderLine(scanner, title, &headerLine, &comments);
    CNtsysHeader header;
    if (line.empty())
    {
        error = "there is no header line";
        return false;
    }
    if (!ParseHeader(line, headerLine, header, error))
        return false;
    // Every row and every value takes at least one character and a separator.
    const int perSpecimen = header.columns / header.dimension;
    const std::uint64_t values = std::uint64_t(header.rows) * std::uint64_t(perSpecimen) * header.dimension;
    if (static_cast<std::uint64_t>(header.rows) > scanner.GetRemaining() ||
        values > scanner.GetRemaining() / 2)
    {
        error = "the header announces more rows and columns than the file holds";
        return false;
    }
    std::vector<CSpecimen> specimens(static_cast<std::size_t>(header.rows));
    // Rows without labels are named after the file and their row number, from 1, so that each stays a
    // specimen of its own and rows of two files never meet; they go into a group named after the file.
    const std::string prefix = source.empty() ? std::string() : source + " ";
    std::vector<int> labelLines(specimens.size(), 0);
    for (std::size_t row = 0; row < specimens.size(); ++row)
    {
        specimens[row].name = header.labelled ? TrimBlanks(ReadHeaderLine(scanner, title, &labelLines[row]))
                                              : prefix + std::to_string(row + 1);
        // Only the end of the data leaves a label empty.
        if (specimens[row].name.empty())
        {
            error = "the data ends before the label of row " + std::to_string(row + 1) + " of " +
                    std::to_string(specimens.size());
            return false;
        }
    }
    if (!header.labelled && title.empty())
        title = source;
    for (CSpecimen& specimen : specimens)
    {
        std::string advice;
        bool laidOut = false;
        if (ReadPoints(scanner, header, perSpecimen, specimen.points, specimen.within, error, advice,
                       laidOut))
            continue;
        if (laidOut)
        {
            if (header.labelled)
                ExplainValuesReadAsLabels(scanner, specimens, labelLines, error);
            return false;
        }
        // A label out of place explains the failure better than a missing value would.
        const std::string read = error;
        if (header.labelled)
            ExplainLabelFailure(scanner, header, error);
        if (error == read)
            error += advice;
        return false;
    }
    std::vector<std::string> notes;
    ReadLabelsAsUtf8(specimens, title, notes);
    if (const std::size_t after = scanner.SkipRemainingWords(); after > 0)
        notes.push_back("The header declares " + std::to_string(header.rows) + " specimens of " +
                        std::to_string(header.columns) + " values, but " + std::to_string(after) +
                        " more values follow them. They were not imported: is the header up to date?");
    m_title = title;
    m_specimens = std::move(specimens);
    m_rowNames = FindRowNames(comments, perSpecimen);
    m_missingText = header.declaresMissing ? header.missing : std::string();
    m_missingFromSetting = false;
    m_notes = std::move(notes);
    m_declaringHeader = DeclaringHeader(header, "%s");
    return true;
}

bool CSpecimenSet::LooksLikeNtsys(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string start(kNtsysSniffBytes, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(file.gcount()));
    CTextScanner scanner;
    scanner.Assign(start);
    std::string title;
    std::vector<std::string> words;
    CTextScanner::SplitWords(ReadHeaderLine(scanner, title), words);
    if (words.size() < 3 || words[0] != "1")
        return false;
    std::string rows = words[1];
    if (!rows.empty() && (rows.back() == 'L' || rows.back() == 'l'))
        rows.pop_back();
    std::string columns = words[2];
    if (!columns.empty() && (columns.back() == 'L' || columns.back() == 'l'))
        columns.pop_back();
    int count = 0;
    return ParseNumber(rows, count) && ParseNumber(columns, count);
}

bool CSpecimenSet::ReadFile(const std::string& path, const std::string& missingValue, std::string& error)
{
    if (EqualNoCase(GetFileExtension(path), ".pts"))
    {
        CNamedPointSet named;
        if (!named.ReadFile(path, missingValue, error))
            return false;
        std::vector<CSpecimen> specimens(1);
        bool converted = false;
        specimens[0].name = Utf8OrWindows1252(GetFileTitle(path), converted);
        specimens[0].points = named.points;
        specimens[0].within = named.within;
        m_title.clear();
        m_specimens = std::move(specimens);
        m_rowNames = named.names;
        m_missingText = missingValue.empty() ? CNamedPointSet::kDefaultMissingValue : missingValue;
        m_missingFromSetting = true;
        m_declaringHeader.clear();
        m_notes.clear();
        if (converted)
            m_notes.push_back(DescribeWindows1252Reading("The file's name is", m_specimens[0].name));
        if (named.missingAsNa > 0)
            m_notes.push_back(
                std::to_string(named.missingAsNa) +
                (named.missingAsNa == 1 ? " landmark is" : " landmarks are") +
                " given as \"NA\", as R writes a missing value: read as missing. The setting \"Missing "
                "value\" (Tools > Options...) marks missing landmarks with \"" +
                m_missingText + "\".");
        if (named.wordsAfterPoints > 0)
            m_notes.push_back("The file declares " + std::to_string(named.points.GetCount()) +
                              " points, but " + std::to_string(named.wordsAfterPoints) +
                              " more words follow them. They were not imported: is the count up to date?");
        return true;
    }
    Toolbox::CFile file;
    if (!file.Open(path, Toolbox::CGenericFile::kAccessRead))
    {
        error = path + ": the file could not be opened.";
        return false;
    }
    std::string why;
    bool converted = false;
    const std::string source = Utf8OrWindows1252(GetFileTitle(path), converted);
    if (!ReadNtsys(file, why, source))
    {
        error = path + ": " + why + ".";
        return false;
    }
    // The file's name names the rows only when they have no labels (and then titles their group).
    const bool namesRows =
        m_title == source || (!m_specimens.empty() && m_specimens[0].name.rfind(source, 0) == 0);
    if (converted && namesRows)
        m_notes.insert(m_notes.begin(), DescribeWindows1252Reading("The file's name is", source));
    return true;
}

std::string CSpecimenSet::DescribeMissingDeclaration(const std::string& value) const
{
    const std::string again = " and import the file again, answering Replace.";
    // Declared already, but written another way where a landmark holds it ("9999.0"): only the text itself
    // marks a landmark missing.
    if (EqualNoCase(value, m_missingText))
        return "Only the text \"" + m_missingText +
               "\" itself marks a missing landmark: if such a value marks one, write it so" + again;
    if (m_missingFromSetting)
        return "If " + value +
               " marks a missing landmark, set \"Missing value\" under Tools > Options... to " + value +
               again;
    const std::size_t mark = m_declaringHeader.find("%s");
    if (mark == std::string::npos)
        return {};
    std::string example = m_declaringHeader;
    example.replace(mark, 2, value);
    return "If " + value + " marks a missing landmark, declare it " +
           (m_missingText.empty() ? std::string("after the column count, a 1 and the value")
                                  : "in place of \"" + m_missingText + "\"") +
           ", as in \"" + example + "\"," + again;
}
