#pragma once

#include <string>

// The note that text of a file that was not UTF-8 was read as Windows-1252, with an example as read:
// "<what> not UTF-8 text: read as Windows-1252 ..., as in "<example>". ..."
// In:  what - the subject and its verb, "The labels of the file are" or "The file's name is".
std::string DescribeWindows1252Reading(const std::string& what, const std::string& example);
