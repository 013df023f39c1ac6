#pragma once

#include "fields/SparseGridHash.h"

#include <ostream>

class CProgressPoll;

// Closes a signed field's zero set where it runs into the edge of the field's band, so that the
// polygonizer, which skips every cube with an unset corner, leaves no hole there: each unset node next to a
// set one (among its 26 neighbours) gets the value of its side, +-(largest |value| of the field).
// The side comes from the lattice: unset nodes joined through unset nodes (across faces) to the lattice's
// border are outside, unset nodes the band encloses are inside. The outside sign is the sign most set
// nodes beside outside nodes carry (the outer edge of the band). A closed surface within the band is then
// unchanged, and a surface that reaches the band's edge is capped along it.
// Returns false, the field unchanged, when nothing is set, no set node borders the outside, or the
// lattice has more than 2^31 nodes (the map of the outside takes a bit per node). Says so to log.
// poll (null: never) is asked along the way, on the calling thread only; a stop answer returns false with
// the field unchanged. The passes over the set nodes run on up to threadCount threads (0: one per core), with
// the same result on any count.
bool CloseAtBandEdge(SparseGridHashWithDefault<float>& field, std::ostream* log = nullptr,
                     CProgressPoll* poll = nullptr, int threadCount = 1);
