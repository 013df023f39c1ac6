/*
 * Recognises how a point-set text file was written from a word or line that should have held plain
 * numbers, and builds the sentence that tells the user what to change. The describing functions
 * split the text at a likely separator and test the parts as numbers or column names. They return
 * an empty string when the pattern does not fit, so an empty result means "not this layout" rather
 * than "file is fine". DescribeNamedRowLayout cuts off a leading name and hands the rest to
 * DescribeNumberLayout, whose order of tests decides between readings that overlap.
 */
#include "project/DescribeNumberLayout.h"

#include "project/ParseNumber.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace
{

// The parts of text between the separator (empty parts kept).
std::vector<std::string> Split(const std::string& text, char separator)
{
    // The text after the last separator is added even when empty, so "1;;2;" gives "1", "", "2"
    // and "", and a text without separator comes back as one part.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t found = text.find(separator); found != std::string::npos;
         found = text.find(separator, start))
    {
        parts.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool IsNumber(const std::string& text)
{
    float value = 0;
    return ParseNumber(text, value);
}

// Whether the parts hold at least two numbers and nothing else but empty parts (the empty cells a
// spreadsheet writes at a row's end); decimalComma - numbers may be written with a decimal comma.
// Out: commas - some number was written with a decimal comma.
bool AreNumbers(const std::vector<std::string>& parts, bool decimalComma, bool& commas)
{
    int numbers = 0;
    // Cleared on entry, so one variable can serve several calls in a row. After a false result it
    // may still be true from parts before the failing one, so use it only when the result is true.
    commas = false;
    for (const std::string& part : parts)
    {
        if (part.empty())
            continue;
        // One decimal comma is enough to set commas: "34,828110;12,5;3" split at semicolons gives
        // three numbers and commas true, although "3" has none.
        const bool comma = decimalComma && IsDecimalCommaNumber(part);
        if (!comma && !IsNumber(part))
            return false;
        commas = commas || comma;
        ++numbers;
    }
    // A single number with a trailing separator, such as "5;", is not taken for a list.
    return numbers >= 2;
}

std::string Quote(const std::string& word)
{
    constexpr std::size_t kShown = 60;
    return "\"" + (word.size() > kShown ? word.substr(0, kShown) + "..." : word) + "\"";
}

} // namespace

bool IsDecimalCommaNumber(const std::string& word)
{
    const std::size_t comma = word.find(',');
    // The tests for a comma at either end come before the neighbours are indexed, so both indexes
    // stay within the word. "1,5" passes, while ",5", "1,2,3" and "1.234,5" do not. The casts
    // matter because isdigit is undefined for negative char values.
    if (comma == std::string::npos || word.find(',', comma + 1) != std::string::npos || comma == 0 ||
        comma + 1 == word.size() || !std::isdigit(static_cast<unsigned char>(word[comma - 1])) ||
        !std::isdigit(static_cast<unsigned char>(word[comma + 1])) || word.find('.') != std::string::npos)
        return false;
    // Digits beside the comma say nothing about the rest of the word, so the whole word must still
    // parse once the comma is a point.
    std::string point = word;
    point[comma] = '.';
    return IsNumber(point);
}

std::string DescribeNumberLayout(const std::string& word, int line)
{
    const std::string where = "line " + std::to_string(line);
    bool commas = false;
    // Semicolons are tried before commas because "34,828110;12,5" holds both, and there the commas
    // belong to the numbers. The call in the condition also sets commas, which chooses the
    // optional phrases of the message.
    if (word.find(';') != std::string::npos && AreNumbers(Split(word, ';'), true, commas))
        return where + " separates its values by semicolons (" + Quote(word) + ")" +
               (commas ? " and writes them with decimal commas" : "") +
               ", as a spreadsheet saves a CSV file where the comma is the decimal separator; values are "
               "read "
               "separated by blanks or tabs" +
               (commas ? ", with a decimal point" : "") + ". Save the sheet as text separated by tabs" +
               (commas ? ", with a point as the decimal separator" : "") +
               " (or replace each \";\" by a blank" + (commas ? " and each \",\" by a point" : "") +
               ") and import the file again";
    // One comma between digits is a decimal comma; more values, or values with a decimal point, are
    // values separated by commas.
    if (IsDecimalCommaNumber(word))
    {
        std::string point = word;
        point[word.find(',')] = '.';
        return where + ": " + Quote(word) +
               " is written with a decimal comma, as a spreadsheet set to such a language saves it; values "
               "are "
               "read with a decimal point (" +
               Quote(point) +
               "). Save the file with a point as the decimal separator (or replace each \",\" by a point) "
               "and "
               "import it again";
    }
    // Decimal commas are off here, since the comma is the separator. "34,12,5" gets this far by
    // its second comma, "34.5,12" by its point and "3,-2" by the sign after its comma, whereas
    // "34,12" was already described above as one number.
    if (word.find(',') != std::string::npos && AreNumbers(Split(word, ','), false, commas))
        return where + " separates its values by commas (" + Quote(word) +
               "), as R's write.table writes them with sep=\",\"; values are read separated by blanks or "
               "tabs. Write the file with sep=\" \" (or replace each \",\" by a blank) and import it again";
    return {};
}

namespace
{
// Whether cell, outer blanks dropped, is a column name R writes: text in double quotes that is no number,
// or V and digits. Out: empty - the name is "" (over R's row names).
bool IsColumnName(std::string cell, bool& empty)
{
    const std::size_t first = cell.find_first_not_of(" \t");
    cell = first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
    empty = cell == "\"\"";
    // A quoted cell is settled here: its second quote must be its last character, and a quoted
    // number is a value, not a name. The length test keeps a lone quote from counting as both
    // opening and closing one.
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        return cell.find('"', 1) == cell.size() - 1 && !IsNumber(cell.substr(1, cell.size() - 2));
    return cell.size() >= 2 && cell[0] == 'V' &&
           std::all_of(cell.begin() + 1, cell.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}
} // namespace

std::string DescribeColumnNameRow(const std::string& text, int line)
{
    // One comma anywhere makes the whole line comma-separated, and its empty cells are kept, so a
    // gap between two commas rejects the line below. Split at blanks, a run of blanks yields empty
    // parts, which are dropped.
    const bool commas = text.find(',') != std::string::npos;
    std::vector<std::string> cells;
    if (commas)
        cells = Split(text, ',');
    else
        for (const std::string& part : Split(text, ' '))
            if (!part.empty() && part.find_first_not_of("\t\r") != std::string::npos)
                cells.push_back(part);
    int names = 0;
    bool rowNames = false;
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        bool empty = false;
        // A single cell that is no name rejects the line, and the empty name is accepted only in
        // the first cell, where it stands over the row names.
        if (!IsColumnName(cells[i], empty) || (empty && i != 0))
            return {};
        rowNames = rowNames || empty;
        // The empty name does not count towards the two required, so "","V1" is not reported.
        names += empty ? 0 : 1;
    }
    if (names < 2)
        return {};
    // Trailing blanks and the carriage return of a Windows line end would otherwise land inside
    // the parentheses of the message.
    std::string shown = text;
    while (!shown.empty() && (shown.back() == '\r' || shown.back() == ' ' || shown.back() == '\t'))
        shown.pop_back();
    const std::string where = "line " + std::to_string(line);
    return where + " (" + shown + ") is R's row of column names, as " +
           (commas ? "write.csv" : "write.table with col.names = TRUE") + " writes it" +
           (rowNames ? ", over rows that each begin with R's row name" : "") +
           (commas ? ", and the values after it are separated by commas" : "") +
           "; the file is read as the header, the labels one per line, then the values alone, separated by "
           "blanks or tabs. Write the values with write.table(m, sep = \" \", quote = FALSE, row.names = "
           "FALSE, col.names = FALSE) (or delete " +
           where + (rowNames ? ", the row name in front of each row" : "") +
           (commas ? " and replace each \",\" by a blank" : "") + ") and import the file again";
}

std::string DescribeNamedRowLayout(const std::string& word, int line)
{
    const std::size_t first = word.find_first_of(",;");
    if (first == std::string::npos)
        return {};
    bool commas = false;
    // For "LM1;1,5;2,5;3,5" the rest is "1,5;2,5;3,5", three numbers with decimal commas.
    // "LM1;2,5" stops at the test below with one number, though DescribeNumberLayout alone would
    // accept "2,5".
    const std::string rest = word.substr(first + 1);
    // The name's own separator tells the rest's: values after a semicolon may carry decimal commas.
    if (!AreNumbers(Split(rest, word[first]), word[first] == ';', commas))
        return {};
    return DescribeNumberLayout(rest, line);
}
