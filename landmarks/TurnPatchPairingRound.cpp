/*
 * Inverts a patch pairing for the specimen on the other side.
 */
#include "landmarks/TurnPatchPairingRound.h"

COneWayCurveCorrespondence::CPatchPairing
TurnPatchPairingRound(const COneWayCurveCorrespondence::CPatchPairing& pair)
{
    const int turns = pair.rotation < 0 ? 0 : pair.rotation % 4;
    // Unflipped, 1 gives 3, and 0 gives 4 % 4 = 0.
    return {pair.b, pair.a, pair.flip, pair.flip ? turns : (4 - turns) % 4};
}
