#pragma once

#include <vector>

// The smallest and largest of values. An empty list leaves both untouched and answers false.
bool ValueRange(const std::vector<float>& values, float& min, float& max);
