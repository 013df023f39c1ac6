#pragma once

#include "landmarks/COneWayCurveCorrespondence.h"

#include <string>
#include <vector>

class CLandmarkData;

// Reads the patch pairings that an earlier Correspondences dialog stored between x and y. That dialog
// stored pane A's pairing in both specimens' records, where each record turns its own patch, so an
// unflipped pairing at an odd quarter turn is held at the same turn on both sides, which contradicts
// itself (the two records then turn the patch 180 degrees apart). Pane A's record is the one the user
// saw: a specimen whose atlas link holds the other took it with Auto Apply, which hands pane A's set to
// pane B, so the other was in pane A. Where that decides it, the record of the specimen in pane B is
// replaced by pane A's turned round (in memory only; the caller's copies). Other pairings are left alone.
// Returns the contradicting pairings it could not decide, as x's record holds them (a of x, b of y).
std::vector<COneWayCurveCorrespondence::CPatchPairing> ResolveOldPatchTurns(CLandmarkData& x,
                                                                            CLandmarkData& y);

// The words for pairings ResolveOldPatchTurns could not decide between the specimens named x and y:
// each patch with both turns, why neither can be trusted, and what to do; again names the command to
// run again ("blend", "export"). Empty when undecided is empty.
std::string DescribeOldPatchTurns(const std::string& x, const std::string& y,
                                  const std::vector<COneWayCurveCorrespondence::CPatchPairing>& undecided,
                                  const std::string& again);
