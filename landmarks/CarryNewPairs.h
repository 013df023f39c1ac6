#pragma once

#include <string>
#include <vector>

class CLandmarkData;

// The specimens whose pairings CarryNewPairs carried over, and those whose new pairings it could not.
struct CCarriedPairs
{
    std::vector<std::string> carried; // names B of the correspondences that gained pairs in held
    std::vector<std::string> dropped; // names B of those with a new pair held cannot take
};

// Three-way merge of the pairings of one specimen's landmarks: base is what was last read or written,
// stored what the store holds now (another task added pairings to it), held the edits made meanwhile.
// Every pair of an own correspondence of stored that base lacks joins the correspondence of the same names
// in held (made when held has none; the active correspondence stays the same) when its primitive on this
// side is unchanged from base to held (same kind, index and points) and held pairs that primitive with
// nothing of its kind there; otherwise it is dropped and its partner named. Points, primitives and the
// other pairs of held stay as they are: the edits win where both changed. Returns the partners' names,
// each at most once.
CCarriedPairs CarryNewPairs(CLandmarkData& held, const CLandmarkData& base, const CLandmarkData& stored);
