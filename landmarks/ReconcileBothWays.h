#pragma once

class COneWayCurveCorrespondence;

// ReconcileCorrespondences (p, q) and then (q, p).
// Returns true only when both answered true.
bool ReconcileBothWays(COneWayCurveCorrespondence* p, COneWayCurveCorrespondence* q);
