#pragma once

#include <string>

// Number conversions of the point-set text files, independent of the C locale.

// A decimal or exponent number filling the whole text (a leading '+' allowed) that is finite as a float.
// Out: value - unchanged on failure. Returns false for anything else.
bool ParseNumber(const std::string& text, float& value);

// As above; within - how far a value may lie from the one parsed and still be written as text: half the
// unit of the last digit written ("1.2345678e+01": 5e-7; "202": 0.5) plus one float rounding step.
bool ParseNumber(const std::string& text, float& value, float& within);

// A decimal integer filling the whole text (a leading '+' allowed) within the range of int.
// Out: value - unchanged on failure.
bool ParseNumber(const std::string& text, int& value);

// The C conversion "% 1.7e" of value (a blank in place of a plus sign, seven decimals, an exponent of at
// least two digits), as the C locale writes it.
std::string FormatExponent(double value);
