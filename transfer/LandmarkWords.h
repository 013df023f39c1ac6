#pragma once

#include <string>
#include <vector>

// How the transfer's notes name template landmarks. A landmark's name is its atlas point number, followed,
// after a blank, by the label of the primitive the user placed it with ("12 s3", "57 p1"): the user finds
// primitives by those labels, not by point numbers.

// One landmark: "the template's s3" for a single point, "a point of the template's p1" for a point of a
// curve or patch (the labels are the template's: on the target the transferred primitives get labels of
// their own), "landmark \"12\"" when its name carries no primitive label.
std::string LandmarkWords(const std::string& name);

// Several landmarks, each primitive once in the order of first mention: "the template's s1, c1 and p1" (a
// patch's points name it once); without any primitive label "landmarks \"12\" and \"14\"" (names without
// one are quoted).
std::string LandmarkListWords(const std::vector<std::string>& names);
