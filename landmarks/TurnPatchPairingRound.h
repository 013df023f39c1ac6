#pragma once

#include "landmarks/COneWayCurveCorrespondence.h"

// A patch pairing as the other specimen holds it. The pairing (a, b, flip, rotation) of one specimen
// orients one grid against the other by a mirror (flip) and then quarter turns; the other specimen's
// pairing (b, a, ...) is the inverse orientation: a mirror and its turn undo themselves (a mirror turns
// the other way), while a plain turn is undone by the opposite one, so turns 1 and 3 swap unless flipped.
// Every place that carries a patch pairing from one side to the other uses this one rule. A negative
// rotation turns nothing (as OrientPatchGrid reads it) and gives 0.
// Returns (b, a, flip, the inverse turns, 0 to 3).
COneWayCurveCorrespondence::CPatchPairing
TurnPatchPairingRound(const COneWayCurveCorrespondence::CPatchPairing& pair);
