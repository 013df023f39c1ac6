#pragma once

#include "toolbox/CProgressManager.h"

#include <string>
#include <vector>

class CModelDatabase;

// An atlas the export dialog offers for a set of specimens.
struct CExportAtlasCandidate
{
    std::string name;
    int id = 0;
    // How many of the specimens are the candidate itself or hold a correspondence with it that pairs
    // primitives (on either side).
    int paired = 0;
    // Set on the preselected candidate when another ranks as high by every rule: only the order chose it.
    bool tied = false;
};

// Finds the atlases an export of specimens can use. The names come from RankCommonAtlases over the
// specimens' landmark data (named after their items; the order of CheckCommonAtlas without pairing every
// specimen with every other) and from every specimen's correspondences that pair primitives, so an atlas
// outside the selection is found even when the specimens were also shown beside other models. A name
// must be a model or point set of the project. A selected specimen is always a candidate; one outside the
// selection only when it is paired with two of the specimens (or the only one), so the models a selected
// atlas is paired with are not offered. Unless one candidate alone is paired with every specimen (a
// specimen selected alone, paired only with itself, is not), the project's other models are read too: one
// paired with enough specimens through its own records (an atlas renamed since the pairing, or one whose
// record of the pairing the specimen lacks) becomes a candidate, and they tell how many models are paired
// with each candidate. A specimen selected alone whose own records pair it with no other model counts as
// paired with every model a record of either side names, also one that pairs nothing (shown side by side
// while it had no landmarks, its atlas's record of it was emptied). The same rule starts the export,
// plug-in and species-average dialogs.
// In:  database; specimens - model and point-set ids; progress - how far the search is, through reading
//      the specimens, ranking their pairings, counting the candidates' pairings and reading the rest of
//      the project; answering false stops the search (candidates left empty, -1 returned).
// Out: candidates - in CheckCommonAtlas order (most often reported first), then the other paired names,
//      then those found in the project;
//      unreadable - the specimens whose landmark data could not be read (taken as empty).
// Returns the index of the candidate to preselect: the one paired with the most specimens; among equals
// a selected model paired with every other selected specimen (of two or more) before any other, then the
// one paired with more specimens other than itself (a specimen selected alone is not its own atlas), then
// the one more models (the specimens, and the project's other models when it is read) were paired with
// before any other model (their first pairing record names it; two specimens shown side by side are
// paired later), then the one more of the project's models are paired with, then the one with more
// landmark points, then the first; -1 when there is no candidate.
int FindExportAtlases(CModelDatabase& database, const std::vector<int>& specimens,
                      std::vector<CExportAtlasCandidate>& candidates, std::vector<int>& unreadable,
                      const CProgressManager& progress = CProgressManager());
