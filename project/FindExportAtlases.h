#pragma once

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
};

// Finds the atlases an export of specimens can use. The names come from CheckCommonAtlas over the
// specimens' landmark data (named after their items) and from every specimen's correspondences that pair
// primitives, so an atlas outside the selection is found even when the specimens were also shown beside
// other models. A name must be a model or point set of the project; names that no specimen is paired
// with are left out.
// In:  database; specimens - model and point-set ids.
// Out: candidates - in CheckCommonAtlas order (most often reported first), then the other paired names;
//      unreadable - the specimens whose landmark data could not be read (taken as empty).
// Returns the index of the candidate to preselect: the first of those paired with the most specimens;
// -1 when there is no candidate.
int FindExportAtlases(CModelDatabase& database, const std::vector<int>& specimens,
                      std::vector<CExportAtlasCandidate>& candidates, std::vector<int>& unreadable);
