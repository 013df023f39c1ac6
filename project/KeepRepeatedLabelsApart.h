#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CSpecimenSet;

// Keeps every row of a point-set file a specimen of its own: a row whose label repeats an earlier row's
// (ignoring case, as the project looks names up) is named "label (n)" (KeptApartName), with the smallest
// n from 2 that no other row's name takes. The first row of a label keeps it, so it still meets the
// project's specimen of that name.
// In:  maxBytes - the longest name the project stores (names are already cut to it).
// Out: set - names of repeated rows changed; notes - one paragraph appended when a label repeats, naming
//      the repeated labels and each renamed row, an exact repeat (label and values) as such.
void KeepRepeatedLabelsApart(CSpecimenSet& set, std::size_t maxBytes, std::vector<std::string>& notes);
