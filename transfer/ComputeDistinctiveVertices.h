#pragma once

#include <vector>

class CMesh;
class SpinImageSet;

// Scores each vertex of mesh by the share of its neighbours within 11 edges whose spin image correlates
// below correlationThreshold with the vertex's own, normalises the scores to 0..1 over their range and
// lists the vertices scoring above distinctivePercent / 100, in increasing order. images must be the
// mesh's spin-image set. When every score is equal no vertex is distinctive.
// Out: distinctiveness - one score per vertex (replaced); distinctiveVertices - replaced.
void ComputeDistinctiveVertices(const CMesh& mesh, SpinImageSet& images, float correlationThreshold,
                                float distinctivePercent, std::vector<float>& distinctiveness,
                                std::vector<unsigned>& distinctiveVertices);
