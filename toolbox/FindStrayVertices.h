#pragma once

struct CMeshFileData;

// Finds the vertices of decoded mesh data that lie far out of the rest (a stray point at 3e38 next to a
// scan a few centimetres wide, which would frame the scan as a dot). The bulk of the mesh is what lies
// between the 1st and 99th percentile of each axis; a vertex is stray when it lies more than
// kStrayFactor times the bulk's largest width outside it. The vertices are kept; the count and the first
// stray vertex go to data.strayVertices and data.strayExample for the reader's note. A mesh of fewer than
// 8 vertices, or whose bulk has no width, has none. Positions must be finite.
void FindStrayVertices(CMeshFileData& data);

inline constexpr double kStrayFactor = 100.0;
