#pragma once

#include <string>

class CSlidingSpec;

// Checks that a sliding request is consistent, in this order: the slid set has the stationary set's count
// n; there are n sliding records and n normals; n >= 4; some point slides; no curve index reaches the
// number of curves.
// Out: caption, message - for an inconsistent request "Sliding error" and the reason ("StationarySet and
//      SlidSet different sizes", "StationarySet and Jiggleable different sizes", "StationarySet and normals
//      different sizes", "StationarySet size < 4", "Curves indexed past max"); unchanged otherwise.
// Returns false for an inconsistent request, and, without a message, when no point slides.
bool CheckSlidingInput(const CSlidingSpec& spec, std::string& caption, std::string& message);
