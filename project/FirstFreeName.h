#pragma once

#include <string>

class CModelDatabase;

// The first name made from pattern (one %d) with a number from 1 to last that no item of the project carries,
// ignoring case; the name with last when all are taken. "Model%d" names a mesh stored from pane C.
std::string FirstFreeName(const CModelDatabase& database, const char* pattern, int last);
