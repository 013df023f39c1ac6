#pragma once

#include "transfer/AnchoredSolveWeights.h"
#include "transfer/BlobSmooth.h"
#include "transfer/SmoothingAnchor.h"

#include <map>
#include <vector>

class CMesh;

// The blob surface that is built from a CMesh, seeded into one front and moved by anchored smoothing.
class BlobEvolve : public BlobSmooth
{
public:
    BlobEvolve() = default;
    ~BlobEvolve() override = default;

    // Empties the surface and rebuilds it from the mesh: vertex i (position and normal widened) gets
    // handle i, solve index i and no front; each triangle is added unless the kernel refuses it (a
    // non-manifold triangle, skipped silently). Face and vertex normals are then recomputed and the
    // seeded flag cleared.
    // Out: indexMap - emptied, then CMesh vertex index -> handle. Returns true.
    bool BuildFromMesh(const CMesh& mesh, std::map<int, int>& indexMap);

    // Puts every vertex, in handle order, into one new front and sets the seeded flag.
    // Returns false, changing nothing, when the surface is seeded already.
    bool SeedFronts();

    // Moves every front's vertices to the anchored least-squares solution, front by front, stopping at
    // the first front that cannot be solved (its vertices and those of later fronts keep their
    // positions); normals are recomputed in either case.
    // In: anchorWeights - one per anchor; laplacianWeights - the first entry is the Laplacian weight;
    //     keepShape - the surface keeps its own shape (AnchoredSolveWeights::keepShape).
    // Returns false when a front could not be solved.
    bool SolveAnchored(const std::vector<SmoothingAnchor>& anchors,
                       const std::vector<float>& laplacianWeights, const std::vector<float>& anchorWeights,
                       bool keepShape = false);

    // Recomputes the unit face normals (zero for a degenerate face) and, for kind 0, every vertex normal
    // as the normalised sum of its faces' normals. Other kinds do nothing.
    void ComputeVertexNormals(int kind);

    // Writes the surface position of indexMap[i], narrowed to float, into vertex i of the mesh, for every
    // vertex of the mesh that the map holds. Returns true.
    bool CopyPointsToMesh(CMesh& mesh, const std::map<int, int>& indexMap) const;

    bool IsSeeded() const { return m_seeded; }

private:
    bool SolveFront(const Front& front, const std::vector<SmoothingAnchor>& anchors,
                    const AnchoredSolveWeights& weights);
    void ComputeFaceNormals();

    bool m_seeded = true;
};
