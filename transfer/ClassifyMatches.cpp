/*
 * Updates the kind of match records by how far their current candidate lies from a mesh.
 * ClassifyAnchors turns close matches into anchors (-1) and then those without a free neighbour
 * into inner anchors (-2), while SiftMatches rejects distant kind-0 matches. Both return how many
 * examined records use their second candidate, counted before the distance test.
 */
#include "transfer/ClassifyMatches.h"

#include "toolbox/CMesh.h"

#include <set>

namespace
{

bool InMesh(const MatchRecord& record, const CMesh& mesh)
{
    return record.templateVertex >= 0 && record.templateVertex < mesh.GetVertexCount();
}

} // namespace

int ClassifyAnchors(std::vector<MatchRecord>& records, const CMesh& committedMesh,
                    float anchorSmoothingWeight, float edgeLength)
{
    int secondInUse = 0;
    for (MatchRecord& record : records)
    {
        if (!record.matched || record.kind < 0 || !InMesh(record, committedMesh))
            continue;
        secondInUse += record.useSecondCandidate ? 1 : 0;
        const Toolbox::CPoint<float>& v = committedMesh.GetVertex(record.templateVertex);
        if ((record.CurrentPosition() - v).SquaredLength() < anchorSmoothingWeight * edgeLength)
            record.kind = -1;
    }
    // Records are kept one per vertex in vertex order; look neighbours up by their vertex index.
    std::set<int> ring;
    // Needs the first pass finished, because it reads the neighbours' kinds. Changing -1 to -2
    // here cannot affect later records, as both are negative.
    for (MatchRecord& record : records)
    {
        if (!record.matched || record.kind >= 0 || record.kind == -2)
            continue;
        bool freeNeighbour = false;
        if (committedMesh.GetNeighbourSet(record.templateVertex, ring, false))
            for (const int u : ring)
                if (u < static_cast<int>(records.size()) && records[static_cast<std::size_t>(u)].kind >= 0)
                {
                    freeNeighbour = true;
                    break;
                }
        if (!freeNeighbour)
            record.kind = -2;
    }
    return secondInUse;
}

int SiftMatches(std::vector<MatchRecord>& records, const CMesh& workingMesh, float factor, float edgeLength)
{
    // With factor 3 and edge length 0.5 the limit is 1.5; a match at exactly 1.5 stays.
    const float limit = factor * edgeLength;
    int secondInUse = 0;
    for (MatchRecord& record : records)
    {
        if (!record.matched || record.kind != 0 || !InMesh(record, workingMesh))
            continue;
        secondInUse += record.useSecondCandidate ? 1 : 0;
        if ((record.CurrentPosition() - workingMesh.GetVertex(record.templateVertex)).Length() > limit)
        {
            record.matched = false;
            record.kind = 1;
        }
    }
    return secondInUse;
}
