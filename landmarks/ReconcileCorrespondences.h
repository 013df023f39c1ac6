#pragma once

class COneWayCurveCorrespondence;

// Keeps in p (a correspondence A -> B of one specimen) only the pairs that q (B -> A of the other) maps
// back: for each pair (a, b) of p of each kind, the first pair of q whose A is b must have B = a; other
// pairs are removed from p (which sets p's modified flag). Flip, rotation and reversal are not compared.
// In:  p, q - either may be null.
// Returns true when reconciled, or when p or q is null (nothing changes); false, changing nothing, when
// the names do not cross-match by file title (p's B with q's A, p's A with q's B) or when all eight pair
// lists of p and q are empty.
bool ReconcileCorrespondences(COneWayCurveCorrespondence* p, const COneWayCurveCorrespondence* q);
