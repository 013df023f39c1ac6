/*
 * Prunes two records against each other; both answers are stored first, so that && cannot skip the
 * second call.
 */
#include "landmarks/ReconcileBothWays.h"

#include "landmarks/ReconcileCorrespondences.h"

bool ReconcileBothWays(COneWayCurveCorrespondence* p, COneWayCurveCorrespondence* q)
{
    const bool first = ReconcileCorrespondences(p, q);
    const bool second = ReconcileCorrespondences(q, p);
    return first && second;
}
