#pragma once

#include "landmarks/CarryNewPairs.h"

#include <string>
#include <vector>

class CLandmarkData;

// After CarryNewPairs moved primitives of specimen into other slots (moved): the pairs that partner's own
// correspondence to specimen holds with a moved primitive's old slot (its B side, of its kind) name the new
// slot instead, so that both specimens' records of a pair agree; a move to no slot (toIndex -1: a primitive
// that did not join the specimen) removes the pairs with the old slot. All moves apply at once (a slot that
// is one move's target and another's source is read as the source). Returns the number of pairs changed.
int MovePairedSlots(CLandmarkData& partner, const std::string& specimen,
                    const std::vector<CCarriedPairs::CMoved>& moved);
