#include "toolbox/BuildMeshSearchTree.h"

#include "toolbox/ComputePrincipalAxes.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace
{

// The top levels of a large tree are split over threads: children of a node at a level below
// kParallelLevels with at least kParallelMinTriangles triangles are built at once (up to 8 subtrees).
constexpr int kParallelLevels = 3;
constexpr std::size_t kParallelMinTriangles = 20000;

// Builds nodes depth first. Each level keeps its two split lists between calls, so their capacity is
// reused by every node of that level and the build allocates little beyond the output arrays.
class CTreeBuilder
{
public:
    CTreeBuilder(const std::vector<Toolbox::CPoint<float>>& vertices, const std::vector<TRI>& triangles,
                 float margin, std::size_t leafSize, std::vector<CMeshSearchNode>& nodes,
                 std::vector<int32_t>& leafTriangles)
        : m_vertices(vertices), m_triangles(triangles), m_margin(margin), m_leafSize(leafSize),
          m_nodes(nodes), m_leafTriangles(leafTriangles), m_firstLists(kMeshSearchMaxDepth + 2),
          m_secondLists(kMeshSearchMaxDepth + 2)
    {
    }

    // Fills node nodeIndex from indices; level 0 is the root. stop makes it a leaf.
    void BuildNode(int32_t nodeIndex, const std::vector<int32_t>& indices, int level, bool stop)
    {
        ComputeBox(indices, m_nodes[nodeIndex]);
        const bool small = indices.size() <= m_leafSize;
        if (small || stop || level > kMeshSearchMaxDepth || !Split(m_nodes[nodeIndex], indices, level + 1))
        {
            MakeLeaf(m_nodes[nodeIndex], indices);
            return;
        }
        if (level < kParallelLevels && indices.size() >= kParallelMinTriangles)
        {
            BuildChildrenInParallel(nodeIndex, indices.size(), level);
            return;
        }
        const auto firstChild = static_cast<int32_t>(m_nodes.size());
        m_nodes.resize(m_nodes.size() + 2);
        m_nodes[nodeIndex].firstChild = firstChild;
        m_nodes[nodeIndex].secondChild = firstChild + 1;
        const std::vector<int32_t>& first = m_firstLists[level + 1];
        const std::vector<int32_t>& second = m_secondLists[level + 1];
        BuildNode(firstChild, first, level + 1, first.size() >= indices.size());
        BuildNode(firstChild + 1, second, level + 1, second.size() >= indices.size());
    }

private:
    // One subtree built by a builder of its own: its nodes (root first) and leaf lists, indices local.
    struct CSubtree
    {
        std::vector<CMeshSearchNode> nodes;
        std::vector<int32_t> leafTriangles;
    };

    CSubtree BuildSubtree(const std::vector<int32_t>& indices, int level, bool stop) const
    {
        CSubtree subtree;
        subtree.nodes.reserve(4 * (indices.size() / m_leafSize) + 1);
        subtree.leafTriangles.reserve(indices.size() + indices.size() / 8);
        subtree.nodes.emplace_back();
        CTreeBuilder builder(m_vertices, m_triangles, m_margin, m_leafSize, subtree.nodes,
                             subtree.leafTriangles);
        builder.BuildNode(0, indices, level, stop);
        return subtree;
    }

    // The two children of node nodeIndex (split lists at level + 1) built at once, the first on another
    // thread, then appended with their indices moved. The tree is the one a serial build gives; only the
    // order of the nodes in the array differs.
    void BuildChildrenInParallel(int32_t nodeIndex, std::size_t parentSize, int level)
    {
        const std::vector<int32_t>& first = m_firstLists[level + 1];
        const std::vector<int32_t>& second = m_secondLists[level + 1];
        std::future<CSubtree> firstTask = std::async(
            std::launch::async, [&] { return BuildSubtree(first, level + 1, first.size() >= parentSize); });
        CSubtree secondTree = BuildSubtree(second, level + 1, second.size() >= parentSize);
        CSubtree firstTree = firstTask.get();
        m_nodes[nodeIndex].firstChild = Append(firstTree);
        m_nodes[nodeIndex].secondChild = Append(secondTree);
    }

    // Appends a subtree; returns the position of its root.
    int32_t Append(const CSubtree& subtree)
    {
        const auto nodeOffset = static_cast<int32_t>(m_nodes.size());
        const std::size_t leafOffset = m_leafTriangles.size();
        for (CMeshSearchNode node : subtree.nodes)
        {
            if (node.IsLeaf())
            {
                node.firstTriangle += leafOffset;
            }
            else
            {
                node.firstChild += nodeOffset;
                node.secondChild += nodeOffset;
            }
            m_nodes.push_back(node);
        }
        m_leafTriangles.insert(m_leafTriangles.end(), subtree.leafTriangles.begin(),
                               subtree.leafTriangles.end());
        return nodeOffset;
    }

    void ComputeBox(const std::vector<int32_t>& indices, CMeshSearchNode& node) const
    {
        ComputeTriangleSetAxes(m_vertices, m_triangles, indices, node.centre, node.axes[0], node.axes[1],
                               node.axes[2], node.extents);
        for (int k = 0; k < 3; ++k)
        {
            node.extents[2 * k] -= m_margin;
            node.extents[2 * k + 1] += m_margin;
        }
    }

    // Sorts the node's triangles into the split lists of childLevel. False, when too many triangles
    // straddle the cut for the split to pay.
    bool Split(const CMeshSearchNode& node, const std::vector<int32_t>& indices, int childLevel)
    {
        std::vector<int32_t>& first = m_firstLists[childLevel];
        std::vector<int32_t>& second = m_secondLists[childLevel];
        first.clear();
        second.clear();
        for (int32_t triangle : indices)
        {
            bool inFirst = false;
            bool inSecond = false;
            for (int k = 0; k < 3; ++k)
            {
                const float s = node.CoordinateAlong(m_vertices[m_triangles[triangle].GetVertex(k)], 0);
                inFirst = inFirst || s >= 0.0f;
                inSecond = inSecond || s < 0.0f;
            }
            if (inFirst)
                first.push_back(triangle);
            if (inSecond)
                second.push_back(triangle);
        }
        const double limit = kMeshSearchMaxSplitGrowth * static_cast<double>(indices.size());
        return static_cast<double>(first.size() + second.size()) <= limit;
    }

    void MakeLeaf(CMeshSearchNode& node, const std::vector<int32_t>& indices)
    {
        node.firstChild = -1;
        node.secondChild = -1;
        node.firstTriangle = m_leafTriangles.size();
        node.triangleCount = indices.size();
        m_leafTriangles.insert(m_leafTriangles.end(), indices.begin(), indices.end());
    }

    const std::vector<Toolbox::CPoint<float>>& m_vertices;
    const std::vector<TRI>& m_triangles;
    const float m_margin;
    const std::size_t m_leafSize;
    std::vector<CMeshSearchNode>& m_nodes;
    std::vector<int32_t>& m_leafTriangles;
    // Per level, the lists of its node being built; sized once so that references into them stay valid.
    std::vector<std::vector<int32_t>> m_firstLists;
    std::vector<std::vector<int32_t>> m_secondLists;
};

// kMeshSearchBoxMargin times the largest coordinate magnitude of the listed triangles' corners.
float BoxMargin(const std::vector<Toolbox::CPoint<float>>& vertices, const std::vector<TRI>& triangles,
                const std::vector<int32_t>& indices)
{
    float largest = 0.0f;
    for (int32_t triangle : indices)
    {
        for (int k = 0; k < 3; ++k)
        {
            const Toolbox::CPoint<float>& p = vertices[triangles[triangle].GetVertex(k)];
            largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        }
    }
    return kMeshSearchBoxMargin * largest;
}

} // namespace

void BuildMeshSearchTree(const std::vector<Toolbox::CPoint<float>>& vertices,
                         const std::vector<TRI>& triangles, const std::vector<int32_t>& indices,
                         std::vector<CMeshSearchNode>& nodes, std::vector<int32_t>& leafTriangles,
                         std::size_t leafSize)
{
    std::vector<CMeshSearchNode> builtNodes;
    std::vector<int32_t> builtLeafTriangles;
    // Leaves hold between half and all of leafSize triangles on well-spread meshes.
    leafSize = std::max<std::size_t>(leafSize, 1);
    builtNodes.reserve(4 * (indices.size() / leafSize) + 1);
    builtLeafTriangles.reserve(indices.size() + indices.size() / 8);
    builtNodes.emplace_back();
    CTreeBuilder builder(vertices, triangles, BoxMargin(vertices, triangles, indices), leafSize, builtNodes,
                         builtLeafTriangles);
    builder.BuildNode(0, indices, 0, false);
    nodes = std::move(builtNodes);
    leafTriangles = std::move(builtLeafTriangles);
}
