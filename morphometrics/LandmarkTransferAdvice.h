#pragma once

#include <string>

// The way that gives specimens without landmarks (a species average, a scan not yet landmarked) the
// landmarks of an atlas, which pairing in Edit > Correspondences cannot: Landmark Transfer from the project
// tree, the atlas as its template, which also pairs them with it. One sentence, for the refusals of
// averages, blends and exports.
// In:  atlas - the atlas's name; again - what to do once they hold landmarks ("run this again"); several -
//      whether more than one specimen is meant ("them", else "it").
std::string AdviseLandmarkTransfer(const std::string& atlas, const std::string& again, bool several);
