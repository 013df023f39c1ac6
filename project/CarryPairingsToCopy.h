#pragma once

#include <functional>
#include <string>
#include <vector>

class CLandmarkData;
class CModelDatabase;

// The landmark set an item's open view holds (with edits not yet stored), or null for an item shown
// nowhere.
using HeldLandmarks = std::function<CLandmarkData*(int id)>;

// Pairs copyId, a stored copy of the specimen sourceId whose primitives stand at the same indices (a
// reflected copy: each index names the same place or its mirror image), with every specimen sourceId is
// paired with, as sourceId is: the copy takes the source's own correspondence to each partner, and each
// partner takes its correspondence to the source as one to the copy, both stored. Nothing is carried when
// the two sets differ in their primitives' counts, or to a partner no longer in the project.
// held, when given: the source and the copy are read as open views hold them; a partner's stored record
// takes only the new correspondence (never a view's unstored edits of it), and a partner's held set takes
// it too, so that a later write of the view keeps it.
// Out: partners - the names of the specimens the copy was paired with, in the source's order.
// Returns false when a landmark set could not be read or stored; what was stored before stays.
bool CarryPairingsToCopy(CModelDatabase& database, int sourceId, int copyId, std::vector<std::string>& partners,
                         const HeldLandmarks& held = {});
