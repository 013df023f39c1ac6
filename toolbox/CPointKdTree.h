#pragma once

#include "toolbox/CPoint.h"

#include <memory>
#include <vector>

// A kd-tree over a list of points for nearest-point queries (the reprojection of curve semi-landmarks onto
// their curve's dense points). Inner nodes split at the median along an axis that cycles x -> y -> z -> x
// (in 2-D x <-> y); each leaf holds one point.
class CPointKdTree
{
public:
    // An empty tree (finds nothing) of the given dimension, 2 or 3.
    explicit CPointKdTree(int dimension = 3);

    // Builds the tree over points, replacing any earlier one. A node sorts its points along its axis (ties
    // broken by the other coordinates, exactly), splits at index count / 2 and gives the points before it
    // to the left child and the rest to the right; a single point makes a leaf.
    // In:  points - any number; axis - of the root: 0 x, 1 y, 2 z.
    // Returns false, leaving an empty tree, when points is empty. Cost: O(n log^2 n).
    bool Build(const std::vector<Toolbox::CPoint<float>>& points, int axis);

    // The nearest tree point to query, when nearer than bestDistance (Euclidean); a point at equal distance
    // does not replace the one already found.
    // In/out: best, bestDistance - the best so far; start bestDistance at the largest float.
    // Cost: O(log n) for well-spread points.
    void FindNearest(const Toolbox::CPoint<float>& query, Toolbox::CPoint<float>& best,
                     float& bestDistance) const;

    // Appends to found the input indices (positions in the list given to Build) of every tree point whose
    // Euclidean distance from query is at most radius (a NaN radius finds nothing), in no set order.
    // Cost: O(log n + k) for well-spread points, k the number found.
    void FindWithin(const Toolbox::CPoint<float>& query, float radius, std::vector<int>& found) const;

    // Frees both subtrees; the node becomes an empty leaf.
    void FreeChildren();

private:
    // A point with its position in the list given to Build.
    struct CIndexedPoint
    {
        Toolbox::CPoint<float> point;
        int index;
    };

    // Builds this node over points[begin, end) (non-empty), sorting that range.
    void BuildRange(std::vector<CIndexedPoint>& points, std::size_t begin, std::size_t end, int axis);

    // The child axis after axis.
    int NextAxis(int axis) const;

    int m_dimension;
    int m_axis = 0;
    float m_split = 0;
    Toolbox::CPoint<float> m_point;
    int m_index = -1;
    bool m_leaf = true;
    bool m_hasPoint = false;
    std::unique_ptr<CPointKdTree> m_left;
    std::unique_ptr<CPointKdTree> m_right;
};
