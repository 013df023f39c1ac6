#pragma once

#include <string>
#include <vector>

// How the transfer's notes name template landmarks. A landmark's name is its atlas point number, followed,
// after a blank, by the label of the primitive the user placed it with ("12 s3", "57 p1"): the user finds
// primitives by those labels, not by point numbers.

// One landmark: "landmark s3" for a single point, "a point of p1" for a point of a curve or patch,
// "landmark \"12\"" when its name carries no primitive label.
std::string LandmarkWords(const std::string& name);

// Several landmarks, each primitive once in the order of first mention: "s1, c1 and p1" (a patch's points
// name it once); names without a primitive label are quoted. count receives the number of items named.
std::string LandmarkListWords(const std::vector<std::string>& names, std::size_t& count);
