#pragma once

#include "morphometrics/CRetrodeformationOutcome.h"

struct CRetrodeformationRequest;

// The work of the retrodeformation worker: runs the request's method (kRetroSimplexSearch, kRetroSingleAxis,
// any other code the closed form) on the request's copies, then measures its result against the pairs as
// found (JudgeRetrodeformationResult: the asymmetry figures, pairs that stand out, a result no more
// symmetric than the input refused). A closed form refused for its fit names the pairs whose leaving out
// lets it undo the distortion (FindPairsSingledOut) as likely mislabelled; so does, first in its warning,
// a Motani result that left the distortion (held limits) where the closed form singles such pairs out. Never
// throws: an allocation failure (std::bad_alloc or Platform::CComError) becomes a failed outcome with its
// message.
CRetrodeformationOutcome RunRetrodeformation(const CRetrodeformationRequest& request);
