#pragma once

#include <cstdint>
#include <string>

// The path of part file index of a spanning blob whose header file is path: the same folder, with the
// index printed in at least two digits and a dot before the file name ("edge.blob" -> "00.edge.blob").
std::string SpanningPartPath(const std::string& path, int index);

// Steps per part file for items of itemSize bytes, I items per step: 2^31 / (I * itemSize) rounded down.
// 0 when I * itemSize is 0 or above 2^31 (no part could hold a step).
int SpanningStepsPerPart(int items, std::uint32_t itemSize);
