/*
 * Lists the primitive pairs that one landmark set holds and another does not. Each correspondence
 * in had is looked up in now, and the pairs of both are then compared kind by kind.
 */
#include "landmarks/FindLostPairings.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/PrimitiveSlots.h"

#include <algorithm>

std::vector<CLostPairing> FindLostPairings(const CLandmarkData& had, const CLandmarkData& now)
{
    std::vector<CLostPairing> lost;
    for (int i = 0; i < had.GetNumberOfCorrespondences(); ++i)
    {
        const COneWayCurveCorrespondence& before = *had.GetCorrespondence(i);
        const int same = FindSameCorrespondence(now, before);
        const COneWayCurveCorrespondence* after = same >= 0 ? now.GetCorrespondence(same) : nullptr;
        for (const int kind : kPairedKinds)
        {
            const std::vector<CSlotPair> held = GetPairsOfKind(after, kind);
            for (const CSlotPair& pair : GetPairsOfKind(&before, kind))
                if (std::none_of(held.begin(), held.end(),
                                 [&](const CSlotPair& p) { return p.a == pair.a && p.b == pair.b; }))
                    lost.push_back({before.GetNameB(), CPrimitiveLabel::Format(kind, pair.a),
                                    CPrimitiveLabel::Format(kind, pair.b)});
        }
    }
    return lost;
}
