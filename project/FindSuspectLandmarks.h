#pragma once

#include <string>
#include <vector>

class CSpecimenSet;

// The landmarks of a point-set file that were imported as written but that a user should look at, one
// line per specimen that has any, naming the specimen and the landmark numbers (from 1):
// - landmarks of one specimen at exactly the same position (a placeholder, or real): "landmarks 3 and 7
//   lie at one position";
// - landmarks with a coordinate equal to a common missing-data code (9999 or -999) that were read as
//   coordinates because the file's missing-data text (set.GetMissingText()) is another: "landmark 5
//   holds 9999".
// No line when there is nothing to tell.
struct CSuspectLandmarks
{
    std::vector<std::string> lines;
    bool coincide = false;  // some landmarks lie at one position
    std::vector<std::string> codes; // the missing-data codes some landmarks hold ("9999", "-999")
};
CSuspectLandmarks FindSuspectLandmarks(const CSpecimenSet& set);
