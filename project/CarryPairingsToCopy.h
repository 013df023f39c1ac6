#pragma once

#include <string>
#include <vector>

class CModelDatabase;

// Pairs copyId, a stored copy of the specimen sourceId whose primitives stand at the same indices (a
// reflected copy: each index names the same place or its mirror image), with every specimen sourceId is
// paired with, as sourceId is: the copy takes the source's own correspondence to each partner, and each
// partner takes its correspondence to the source as one to the copy, both stored. Nothing is carried when
// the two sets differ in their primitives' counts, or to a partner no longer in the project.
// Out: partners - the names of the specimens the copy was paired with, in the source's order.
// Returns false when a landmark set could not be read or stored; what was stored before stays.
bool CarryPairingsToCopy(CModelDatabase& database, int sourceId, int copyId, std::vector<std::string>& partners);
