#pragma once

#include <string>

class CModelDatabase;

// Why an edit cannot be stored in a read-only project, as one message: edit (e.g. "The item cannot be
// renamed"), then that the project is open read-only here and why - another window of Tessorel has it
// open, or the file cannot be written or is damaged - and that Save As makes a copy that can be changed.
std::string DescribeReadOnlyRefusal(const CModelDatabase& database, const std::string& edit);
