#pragma once

class CModelDatabase;

// Whether specimen id may be paired with another specimen, so that renaming it would leave pairings
// behind: its landmark data holds a correspondence that pairs a primitive with a specimen other than
// itself (the partners of FindReplaceLoss), or cannot be read. False for an item without landmark data.
bool MayHoldPairings(CModelDatabase& database, int id);
