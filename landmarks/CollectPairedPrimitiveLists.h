#pragma once

class CLandmarkData;
class CPrimitiveSelection;

// Restricts a selection to the primitives paired in the set's active correspondence: each of the four
// lists becomes the ordered intersection of the sorted list and the sorted A sides of that kind's pairs
// (a value present twice in both stays twice). Without an active correspondence every list empties.
// In:  set - the landmark set.
// Out: selection - null does nothing.
void CollectPairedPrimitiveLists(const CLandmarkData& set, CPrimitiveSelection* selection);
