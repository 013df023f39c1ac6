#pragma once

#include <vector>

class CLandmarkData;
class CLandmarkElement;
class COneWayCurveCorrespondence;

// The kinds of primitive a correspondence pairs, in the order the records store them.
constexpr int kPairedKinds[] = {1, 2, 3, 6}; // CPrimitiveLabel's single point, curve, patch, flexible patch

// The primitive of kind (CPrimitiveLabel's code) at slot a of data; an empty one where data has none there.
const CLandmarkElement& GetPrimitiveSlot(const CLandmarkData& data, int kind, int a);

// Whether the primitive stored holds at a slot is one stored added: complete where base's of that slot is
// absent or empty.
bool IsAddedSlot(const CLandmarkElement& stored, const CLandmarkElement& base);

// The correspondence of data with the names of like (the same names A and B), made when data has none;
// data's active correspondence stays the same. Null when none could be made.
COneWayCurveCorrespondence* FindOrMakeCorrespondence(CLandmarkData& data,
                                                     const COneWayCurveCorrespondence& like);

// Index of the correspondence of data with the names of like; -1 when there is none.
int FindSameCorrespondence(const CLandmarkData& data, const COneWayCurveCorrespondence& like);

// A pair of any kind with what its kind adds: a curve's reversal (flag), a patch's flip and rotation.
struct CSlotPair
{
    int a = -1;
    int b = -1;
    bool flag = false;
    int rotation = 0;
};

// The pairs of kind (CPrimitiveLabel's code) that c holds, in its order; none when c is null.
std::vector<CSlotPair> GetPairsOfKind(const COneWayCurveCorrespondence* c, int kind);
