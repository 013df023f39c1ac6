#pragma once

#include "transfer/AnchoredSolveWeights.h"
#include "transfer/SmoothingAnchor.h"
#include "transfer/SparseMatrix.h"

#include <OpenMesh/Core/Geometry/VectorT.hh>

#include <memory>
#include <vector>

class BlobMesh;

// The weight of the corner w of a triangle (v, u, w) in v's Laplacian row: c = the cosine of the angle
// at w (a zero-length side is left unnormalised, giving c = 0), clamped to at most 0.9, and c / sqrt(1 - c).
// So a very sharp angle gives 0.9 / sqrt(0.1) = 2.84605, a right angle 0 and an obtuse angle a negative
// value.
double LaplacianCornerWeight(const OpenMesh::Vec3d& w, const OpenMesh::Vec3d& v, const OpenMesh::Vec3d& u);

// The equation matrix of the anchored smoothing of one front (a vertices, K anchors): a + K rows, a
// columns (flags 2048). Row i is the Laplacian row of the vertex with solve index i,
// lambda (sum_j (w_ij / S) p_j - p_i) with w_ij the corner weights of the faces on both sides of edge
// (i, j) (a boundary edge has one) and S their sum; row a + k holds the anchor weight of anchor k in
// the column of its vertex.
// In: frontVertices - the handles of the front, their solve indices set to 0..a-1 in list order.
// Returns null when a vertex, a neighbour or an anchor's vertex has a solve index outside 0..a-1, when
// a vertex's weights sum to 0 or are not finite, when the weight lists are too short, or when memory
// runs out.
std::unique_ptr<SparseMatrix> BuildAnchoredSystem(const AnchoredSolveWeights& weights, const BlobMesh& mesh,
                                                  const std::vector<int>& frontVertices,
                                                  const std::vector<SmoothingAnchor>& anchors);

// Solves the anchored least-squares smoothing of one front: the normal equations of BuildAnchoredSystem
// are factored once (sparse Cholesky) and solved for x, y and z. The Laplacian rows aim at zero, or with
// weights.keepShape at their value on the front's current positions.
// Out: output - 3 a doubles, point k for the vertex of solve index k; filled only on success.
// Returns false when the system cannot be built, has no anchors, or cannot be factored or solved (not
// positive definite, a value that is not finite).
bool SolveAnchoredLeastSquares(const AnchoredSolveWeights& weights, const BlobMesh& mesh,
                               const std::vector<int>& frontVertices,
                               const std::vector<SmoothingAnchor>& anchors, std::vector<double>& output);
