#pragma once

#include <string>

// Why a word of a point-set text file that should hold a number does not, when its look shows how the
// file was written, with what to change:
// - values separated by semicolons ("34,828110;12,5;3,2"), as a spreadsheet saves a CSV file where the
//   comma is the decimal separator;
// - values separated by commas ("34.82811,12.5,-3.2" or "34,12,5"), as R's write.table writes them with
//   sep=",";
// - a number written with a decimal comma ("34,828110"; one comma between digits).
// line - the line that holds the word (from 1), named in the words. Empty when the word looks like none
// of these (a label out of place, a missing-data text not declared).
std::string DescribeNumberLayout(const std::string& word, int line);

// The same for a word that begins with a name ("LM1;1,5;2,5;3,5", a named point list's row in one word):
// what follows its first comma or semicolon. Empty when that is no run of numbers.
std::string DescribeNamedRowLayout(const std::string& word, int line);

// Why a line among a labelled matrix's labels is R's column-name row, as write.csv writes it ("V1","V2","V3",
// with an empty first name over row names: "","V1","V2","V3") or write.table with col.names = TRUE
// ("V1" "V2" "V3"): the row, how the values after it are separated, and what to change. line - its number,
// from 1. Empty when the line is no such row: fewer than two names, or a name neither in double quotes nor
// of R's form V1, V2, ...; a number among them.
std::string DescribeColumnNameRow(const std::string& text, int line);

// Whether word is a number once its one comma, between digits, is read as a decimal point ("1,5").
bool IsDecimalCommaNumber(const std::string& word);
