#pragma once

#include <memory>

struct CAlignmentWorkerRequest;

// Aligns one step (AlignPointSets on the request's weights) and writes it: every output mesh with its
// weight at (step, k) of the sequence blob, or with an extra specimen its warped mesh at (step, 0) with
// weight 1 and, at the first and last step, at the first or second node of the node blob; then the step's
// information record (the optimum, the weighted centroid and scale, the four InfoValues).
// A cancelled or failed alignment writes nothing, so a blob holds whole steps only; a failure or a failed
// write is reported and marks request->failed, a cancel marks request->cancelled. Releases request->lock
// last. The thread procedure of the step loop; it owns and deletes the request.
void AlignmentWorkerThread(std::unique_ptr<CAlignmentWorkerRequest> request);
