#pragma once

#include "morphometrics/CMotaniSimplex.h"
#include "morphometrics/MotaniMatrices.h"

#include <array>
#include <string>

struct CRetrodeformationOutcome;
struct CRetrodeformationRequest;

// Searches the Motani variables from every point of a grid inside the request's bounds (I, J, K every 45
// degrees, A and B every 50 percent, each from its minimum up to its maximum), one CMotaniSimplex search
// per start with one generator seeded 1 for the request, and keeps the start with the lowest error (the
// first in loop order among equals). Reports "Performing retrodeformation..." and one progress step per
// start, out of the product of the per-variable start counts plus 1; a false progress answer cancels.
// When TESSOREL_DIAGNOSTICS names a folder, writes "optimum.dat" there with the best values.
// Out: outcome.matrix - the best start's result matrix; the identity when no start was tried;
//      outcome.motani - its I, J, K, A, B and error (-1s and 100000000 when none was tried);
//      outcome.cancelled - set when cancelled (the best so far is kept); outcome.errorEvaluations.
// outcome.warning names the variables held fixed by their limits and those found at a limit.
// Pairs that are mirror images already (ArePairsMirrorImages) get the identity marked noCorrection, with
// no search, no progress and no diagnostics file; outcome.motani keeps -1s and 100000000.
// Returns false with outcome's message when the pairs do not determine a deformation
// (CheckRetrodeformationPairs; weak pairs put its words into outcome.warning), or when the lowest error is
// reached by three or more corrections of different shapes, so that the pairs do not fix the answer
// (FindEqualMotaniAnswers, errors told apart only beyond what the pairs' noise explains: the Motani error
// of the closed form's correction, which leaves only noise); the best values and matrix are still filled
// in then, and the matrix is kept in outcome.refused. Exactly two such
// corrections: the first (lowest error, first in loop order) is the result and the second is offered in
// outcome.otherAnswer and otherMotani, with the words in outcome.answers.
bool RetrodeformBySimplexSearch(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome,
                                MotaniPairErrorFunction pairError = MotaniPairError);

// The result text of a search: "Motani:\r\n\tI: %f\r\n\tJ: %f\r\n\tK: %f\r\n\tA: %f\r\n\tB: %f\r\n\tError:
// %f\n".
std::string FormatMotaniResult(const std::array<float, 6>& values);
