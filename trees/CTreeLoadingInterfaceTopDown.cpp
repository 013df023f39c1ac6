// The tree drawn from the top down: each node's children share its width equally.

#include "trees/CEvolutionaryTree.h"
#include "trees/CTreeDrawRequest.h"
#include "trees/CTreeLoadingInterface.h"

#include "project/CMeshInterface.h"
#include "toolbox/EqualNoCase.h"

// Draws the node's children first, recursing with each child's slice of the width, and the node's
// own label last, so that the label covers the edge ends meeting there. Edges are appended to
// m_edges in drawing order and never cleared here, and the labels use whatever font the painter
// already has.
void CTreeLoadingInterface::DrawSubtreeTopDown(CTreePainter& painter, CTreeDrawRequest& request, int node,
                                               const CTreeRect& r)
{
    if (request.tree == nullptr)
        return;
    const CEvolutionaryTree& tree = *request.tree;
    const float time = tree.GetTime(node);
    const int count = tree.GetChildCount(node);
    const int hx = r.left + (r.right - r.left) / 2;
    const int width = r.right - r.left;
    for (int i = 0; i < count; ++i)
    {
        const int child = tree.GetChild(node, i);
        // Multiplying before dividing makes neighbouring slices share a border and the last one
        // end at r.right: width 100 for three children gives 0, 33, 66, 100. The wider type keeps
        // the product from overflowing.
        const int left = r.left + static_cast<int>(static_cast<long long>(width) * i / count);
        const int right = r.left + static_cast<int>(static_cast<long long>(width) * (i + 1) / count);
        const int x = left + (right - left) / 2;
        // A node of time 0 keeps its children at its own depth.
        const float b = tree.GetBranchLength(node, i);
        // The height of r stands for the node's whole time. With time 10, a branch of 4 and 200
        // pixels, the child lies 80 lower and its subtree gets the remaining 120.
        const int y =
            time > 0 ? r.top + static_cast<int>(static_cast<float>(r.bottom - r.top) * (b / time)) : r.top;
        CEdge edge;
        edge.from = node;
        edge.to = child;
        edge.fromPoint = {static_cast<float>(hx), static_cast<float>(r.top), 0};
        edge.toPoint = {static_cast<float>(x), static_cast<float>(y), 0};
        edge.blobName = GetBlobName(node, child);
        if (request.addBlobs)
            AddBlob(edge.blobName);
        m_edges.push_back(edge);
        painter.DrawLine(hx, r.top, x, y, CTreeRgb{0, 0, 0}, 1);
        DrawSubtreeTopDown(painter, request, child, CTreeRect{left, y, right, r.bottom});
    }
    const std::string text = tree.GetName(node).substr(0, 4);
    const std::string model = tree.GetModel(node);
    const auto [w, h] = painter.MeasureText(text);
    const CTreeRect label =
        CTreeRect{hx - w / 2, r.top - h / 2, hx - w / 2 + w, r.top - h / 2 + h}.Grown(3, 2);
    painter.FillRect(label, CTreeRgb{255, 255, 255});
    // Without storage nothing can be looked up, so no node is marked. The red frame is left for a
    // named model that the storage does not hold.
    const bool stored = m_storage == nullptr || EqualNoCase(model, CEvolutionaryTree::kNoModel) ||
                        m_storage->GetMesh(model) != nullptr;
    painter.Draw3dRect(label, stored ? CTreeRgb{64, 64, 64} : CTreeRgb{196, 0, 0});
    if (!EqualNoCase(model, CEvolutionaryTree::kNoModel))
        painter.DrawText(label.left + 2, label.top + 2, text, CTreeRgb{0, 0, 0}, false);
}
