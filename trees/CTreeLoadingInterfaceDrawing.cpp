// The tree on its time axis: the root at the left at its age, the leaves at the right at time 0, each
// node at the height of the middle of the leaves below it.

#include "trees/CEvolutionaryTree.h"
#include "trees/CTreeDrawRequest.h"
#include "trees/CTreeLoadingInterface.h"
#include "trees/TreeHitTest.h"

#include "project/CMeshInterface.h"
#include "toolbox/EqualNoCase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace
{

constexpr CTreeRgb kWhite{255, 255, 255};
constexpr CTreeRgb kGrey{128, 128, 128};
constexpr CTreeRgb kHalo{196, 196, 196};
constexpr CTreeRgb kDark{64, 64, 64};
constexpr CTreeRgb kUnderMouse{225, 225, 0};
constexpr CTreeRgb kCurrent{255, 128, 64};
constexpr CTreeRgb kNoModel{196, 0, 0};
constexpr CTreeRgb kShadow{205, 205, 205};
constexpr CTreeRgb kBlack{0, 0, 0};

int ClampToInt(float value, float low, float high)
{
    return static_cast<int>(std::clamp(value, low, high));
}

bool IsNoModel(const std::string& model)
{
    return EqualNoCase(model, CEvolutionaryTree::kNoModel);
}

void DrawEdge(CTreePainter& painter, const CTreePoint& a, const CTreePoint& b, float s,
              const std::vector<CRampBytes>* colours)
{
    const int w = ClampToInt(s + 0.5f, 1, 20);
    const int g = ClampToInt(0.5f * s + 0.5f, 1, 10);
    const int x0 = static_cast<int>(a[0]), y0 = static_cast<int>(a[1]);
    const int x1 = static_cast<int>(b[0]), y1 = static_cast<int>(b[1]);
    painter.DrawLine(x0, y0, x1, y1, kHalo, w + g);
    if (colours == nullptr || colours->empty())
    {
        painter.DrawLine(x0, y0, x1, y1, kDark, w);
        return;
    }
    const std::size_t k = colours->size();
    for (std::size_t j = 0; j < k; ++j)
    {
        const float f0 = static_cast<float>(j) / static_cast<float>(k);
        const float f1 = static_cast<float>(j + 1) / static_cast<float>(k);
        const CRampBytes& c = (*colours)[j];
        painter.DrawLine(static_cast<int>(a[0] + f0 * (b[0] - a[0])),
                         static_cast<int>(a[1] + f0 * (b[1] - a[1])),
                         static_cast<int>(a[0] + f1 * (b[0] - a[0])),
                         static_cast<int>(a[1] + f1 * (b[1] - a[1])), CTreeRgb{c[0], c[1], c[2]}, w);
    }
}

void DrawNodeBox(CTreePainter& painter, const CTreeRect& box, float s, bool underMouse, bool current)
{
    const int w = ClampToInt(0.75f * s + 0.5f, 1, 20);
    const int g = ClampToInt(0.375f * s + 0.5f, 1, 10);
    painter.DrawRectangle(box, kHalo, w + g);
    painter.DrawRectangle(box, current ? kCurrent : (underMouse ? kUnderMouse : kDark), w);
}

void DrawNodeLabel(CTreePainter& painter, int x, int y, const std::string& text, float s, bool underMouse,
                   bool current, bool noModel)
{
    const int dx = ClampToInt(0.5f * s, 1, 10);
    const int dy = ClampToInt(0.375f * s, 1, 10);
    painter.DrawText(x + dx, y + dy, text, kShadow, false);
    painter.DrawText(x, y + dy, text, kShadow, false);
    painter.DrawText(x + dx, y, text, kShadow, false);
    const CTreeRgb colour = current ? kCurrent : (underMouse ? kUnderMouse : (noModel ? kNoModel : kBlack));
    painter.DrawText(x, y, text, colour, false);
}

void DrawMarker(CTreePainter& painter, int x, int y, float size)
{
    const float r = std::sqrt(std::max(size, 0.0f));
    const int outer = ClampToInt(3 * r + 0.5f, 2, 20);
    painter.DrawEllipse(CTreeRect{x, y, x, y}.Grown(outer, outer), CTreeRgb{96, 64, 64},
                        ClampToInt(r + 0.5f, 0, 20), CTreeRgb{128, 0, 0});
    const int inner = ClampToInt(2 * r + 0.5f, 1, 20);
    painter.DrawEllipse(CTreeRect{x, y, x, y}.Grown(inner, inner), CTreeRgb{128, 0, 0}, 0,
                        CTreeRgb{196, 0, 0});
}

// The font (tenths of a point) of an internal node's time: three quarters of the leaves' font and never
// below 9 points, so that the digits stay readable beside the edges (half the leaves' font came out a few
// pixels high in a window of ordinary size).
int InternalTimeFont(float s)
{
    return std::max(static_cast<int>(45 * s), 90);
}

std::string FormatNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The side of a node's box in pixels.
int NodeBoxSize(float s)
{
    return ClampToInt(3 * s + 0.5f, 4, 20);
}

// A leaf shows its name, an inner node its time.
std::string NodeLabel(const CEvolutionaryTree& tree, int node)
{
    return tree.GetChildCount(node) == 0 ? tree.GetName(node) : FormatNumber("%1.1f", tree.GetTime(node));
}

// How far another node's box stands from a node's place to clear its box and label (MeasureClearance).
struct CNodeClearance
{
    int width = 0;
    int height = 0;
};

} // namespace

// The state of one drawing: where, with which fonts, and the leaves below every node (1 for a leaf).
struct CTreeLayoutState
{
    CTreePainter& painter;
    CTreeDrawRequest& request;
    const CEvolutionaryTree& tree;
    int largeFont = 0;
    int smallFont = 0;
    // How far right a node may stand: past the time axis's end by the room kept for nodes at their
    // parent's age, which stand right of the parent's label.
    int rightLimit = 0;
    std::unordered_map<int, int> leafCounts;

    CTreeLayoutState(CTreePainter& p, CTreeDrawRequest& r, const CEvolutionaryTree& t)
        : painter(p), request(r), tree(t)
    {
        // Parents stand before their children, so a backward pass sees every child first.
        const std::vector<CEvolutionaryTree::CNode>& nodes = tree.GetNodes();
        for (std::size_t i = nodes.size(); i-- > 0;)
        {
            int count = nodes[i].childIds.empty() ? 1 : 0;
            for (const int child : nodes[i].childIds)
                count += LeavesBelow(child);
            leafCounts[nodes[i].id] = count;
        }
    }
    int LeavesBelow(int id) const
    {
        const auto it = leafCounts.find(id);
        return it == leafCounts.end() ? 1 : it->second;
    }
};

namespace
{

// The node's box and label as DrawNode lays them out, measured from the node's place: how far right of it
// another node's box must stand to clear them, and how far above or below.
CNodeClearance MeasureClearance(CTreeLayoutState& layout, int node)
{
    const CEvolutionaryTree& tree = layout.tree;
    const int half = NodeBoxSize(layout.request.scale) / 2;
    const bool leaf = tree.GetChildCount(node) == 0;
    layout.painter.SetFont(leaf ? layout.largeFont : layout.smallFont);
    const auto [width, height] = layout.painter.MeasureText(NodeLabel(tree, node));
    layout.painter.SetFont(layout.largeFont);
    // Label from 3 half boxes right of the place, grown by 3 and hit boxes by 2; the other box's half.
    return CNodeClearance{3 * half + width + 5 + half + 4, std::max(height + 4, 2 * half) + 4};
}

} // namespace

int CountZeroBranches(const CEvolutionaryTree& tree)
{
    // Parents stand before their children: a backward pass sees every child first.
    const std::vector<CEvolutionaryTree::CNode>& nodes = tree.GetNodes();
    std::unordered_map<int, int> below;
    int most = 0;
    for (std::size_t i = nodes.size(); i-- > 0;)
    {
        int count = 0;
        for (std::size_t k = 0; k < nodes[i].childIds.size(); ++k)
        {
            const int child = nodes[i].childIds[k];
            const bool zero = tree.GetBranchLength(nodes[i].id, static_cast<int>(k)) < 1e-4f;
            count = std::max(count, below[child] + (zero ? 1 : 0));
        }
        below[nodes[i].id] = count;
        most = std::max(most, count);
    }
    return most;
}

std::vector<int> ComputeAxisTicks(int m, int step)
{
    std::vector<int> ticks;
    if (m < 0 || step < 1)
        return ticks;
    // The root's own age at the left end, unless the nearest round age stands closer than two thirds of a
    // step (the numbers of the two would crowd: steps leave one and a half numbers' width).
    const int roundest = m / step * step;
    if (roundest == m || 3 * (m - roundest) >= 2 * step)
        ticks.push_back(0);
    for (int age = roundest; age >= 0; age -= step)
        if (age != m)
            ticks.push_back(m - age);
    return ticks;
}

int ChooseAxisTickStep(int m, int width, int label)
{
    if (m <= 0 || width <= 0)
        return 4;
    const auto fits = [&](long step) { return double(width) * double(step) / double(m) >= 1.5 * label; };
    if (fits(4))
        return 4;
    for (long scale = 1; scale <= 1000000000L; scale *= 10)
        for (const long base : {5L, 10L, 20L, 25L})
            if (fits(base * scale))
                return int(std::min<long>(base * scale, m));
    return m;
}

void CTreeLoadingInterface::DrawTree(CTreePainter& painter, CTreeDrawRequest& request)
{
    CTreeRect r = request.bounds;
    painter.FillRect(r, kWhite);
    if (!request.printing)
        painter.Draw3dRect(r, kGrey);
    r = r.Grown(-3, -10);
    const float s = request.scale;
    const CEvolutionaryTree* tree = request.tree;
    if (tree != nullptr && tree->GetNodeCount() > 0)
    {
        CTreeLayoutState layout(painter, request, *tree);
        layout.largeFont = static_cast<int>(60 * s);
        layout.smallFont = InternalTimeFont(s);
        const int m = tree->GetRootTimeCeiling();
        painter.SetFont(layout.largeFont);
        int widest = 0;
        for (const CEvolutionaryTree::CNode& node : tree->GetNodes())
            widest = std::max(widest, painter.MeasureText(node.name).first);
        r.right -= widest + static_cast<int>(6 * s);
        r.left += static_cast<int>(6 * s);
        // Each branch of length 0 on a path to a leaf puts its child right of its parent's label: the axis
        // ends short of the window by that room (at most half its width), so that every node shows.
        const int step = 2 * NodeBoxSize(s) + widest + 9;
        const int room = std::min(CountZeroBranches(*tree) * step, std::max(0, (r.right - r.left) / 2));
        layout.rightLimit = r.right;
        r.right -= room;
        r.bottom -= static_cast<int>(10 * s);
        DrawAxis(painter, r, request.bounds.right - 3, m, s);
        const int cursorFrom = GetEdgeFrom(m_currentEdge), cursorTo = GetEdgeTo(m_currentEdge);
        m_edges.clear();
        m_marker = CMarker{};
        DrawSubtree(layout, 0, r);
        KeepCursorOnItsEdge(request, cursorFrom, cursorTo);
        DrawMarkers(painter, request);
    }
    if (!request.printing && request.focused)
        painter.DrawFocusRect(request.bounds.Grown(-3, -3));
}

void CTreeLoadingInterface::KeepCursorOnItsEdge(CTreeDrawRequest& request, int from, int to)
{
    // Edges are listed in drawing order: after a child moved up or down, the cursor's index names another
    // edge. The cursor (and the marker drawn for it) stays on the edge whose shape is shown.
    if (from < 0)
        return;
    const int same = FindEdge(from, to);
    if (same == m_currentEdge)
        return;
    if (request.currentEdge == m_currentEdge)
        request.currentEdge = same;
    if (m_lastEdge == m_currentEdge)
        m_lastEdge = same;
    m_currentEdge = same;
}

void CTreeLoadingInterface::DrawAxis(CTreePainter& painter, const CTreeRect& r, int rightLimit, int m,
                                     float s) const
{
    const int penWidth = std::max(1, static_cast<int>(s));
    painter.DrawLine(r.left, r.bottom, r.right, r.bottom, kGrey, penWidth);
    // The ticks stand as close as their numbers can be read.
    const int number = painter.MeasureText(std::to_string(m)).first;
    for (const int k : ComputeAxisTicks(m, ChooseAxisTickStep(m, r.right - r.left, number)))
    {
        // A root time of 0 puts its only tick (0) at the left, where the whole tree stands.
        const int x = m > 0 ? r.left + static_cast<int>(static_cast<float>(r.right - r.left) *
                                                        static_cast<float>(k) / static_cast<float>(m))
                            : r.left;
        painter.DrawLine(x, r.bottom - 2, x, r.bottom + 3, kGrey, penWidth);
        // A number centred on a tick near either end is kept whole inside the window.
        const std::string text = std::to_string(m - k);
        const int half = painter.MeasureText(text).first / 2 + 1;
        const int centre = std::clamp(x, half, std::max(half, rightLimit - half));
        painter.DrawText(centre, r.bottom + static_cast<int>(3 * s), text, kGrey, true);
    }
    painter.SetFont(static_cast<int>(30 * s));
    // The label stands just above the axis's right end, inside the window and clear of the tick numbers.
    const char* const label = "millions of years ago";
    const auto [width, height] = painter.MeasureText(label);
    painter.DrawText(rightLimit - width, r.bottom - height - 2, label, kGrey, false);
    painter.SetFont(static_cast<int>(60 * s));
}

void CTreeLoadingInterface::DrawMarkers(CTreePainter& painter, const CTreeDrawRequest& request) const
{
    const float size = request.printing ? request.scale * 2 : request.scale;
    const auto at = [&](const CTreePoint& a, const CTreePoint& b, float t)
    {
        const float x = a[0] + t * (b[0] - a[0]), y = a[1] + t * (b[1] - a[1]);
        DrawMarker(painter, static_cast<int>(x + 0.5f) + 1, static_cast<int>(y + 0.5f) + 1, size);
    };
    if (request.comparison != nullptr && m_marker.from >= 0)
        at(m_marker.fromPoint, m_marker.toPoint, m_marker.t);
    if (request.addBlobs && request.currentEdge >= 0 && request.currentEdge < GetEdgeCount())
    {
        const CEdge& edge = m_edges[static_cast<std::size_t>(request.currentEdge)];
        at(edge.fromPoint, edge.toPoint, request.position);
    }
}

void CTreeLoadingInterface::DrawSubtree(CTreeLayoutState& layout, int node, const CTreeRect& r)
{
    const CEvolutionaryTree& tree = layout.tree;
    CTreeDrawRequest& request = layout.request;
    const float s = request.scale;
    const float time = tree.GetTime(node);
    const int midY = r.top + (r.bottom - r.top) / 2;
    const float leaves = static_cast<float>(layout.LeavesBelow(node));
    const CNodeClearance clearance = MeasureClearance(layout, node);
    int accumulated = 0;
    for (int i = 0; i < tree.GetChildCount(node); ++i)
    {
        const int child = tree.GetChild(node, i);
        const float b = tree.GetBranchLength(node, i);
        const int a0 = accumulated;
        accumulated += layout.LeavesBelow(child);
        const int y0 = r.top + static_cast<int>(static_cast<float>(r.bottom - r.top) *
                                                (static_cast<float>(a0) / leaves));
        const int y1 = r.top + static_cast<int>(static_cast<float>(r.bottom - r.top) *
                                                (static_cast<float>(accumulated) / leaves));
        // A node of time 0 lays its children at its own place.
        int x =
            time > 0 ? r.left + static_cast<int>(static_cast<float>(r.right - r.left) * (b / time)) : r.left;
        // A child on the node's row whose box would fall on the node's box or label (a branch of length 0
        // or nearly so, as under a new tree's root at the present) stands just right of the label, so that
        // each can be seen and clicked.
        const int childY = y0 + (y1 - y0) / 2;
        if (std::abs(childY - midY) < clearance.height)
            x = std::min(std::max(x, r.left + clearance.width), std::max(r.left, layout.rightLimit));
        CEdge edge;
        edge.from = node;
        edge.to = child;
        edge.fromPoint = {static_cast<float>(r.left), static_cast<float>(midY), 0};
        edge.toPoint = {static_cast<float>(x), static_cast<float>(y0 + (y1 - y0) / 2), 0};
        edge.blobName = GetBlobName(node, child);
        if (request.addBlobs)
            AddBlob(edge.blobName);
        const std::vector<CRampBytes>* colours = nullptr;
        if (request.comparison != nullptr)
        {
            const auto range = request.comparison->equal_range(node);
            for (auto it = range.first; it != range.second; ++it)
            {
                if (it->second.child != child)
                    continue;
                colours = &it->second.colours;
                if (it->second.found)
                    m_marker = CMarker{node,         child,         edge.fromPoint,
                                       edge.toPoint, edge.blobName, it->second.position};
            }
        }
        m_edges.push_back(edge);
        DrawEdge(layout.painter, edge.fromPoint, edge.toPoint, s, colours);
        DrawSubtree(layout, child, CTreeRect{x, y0, r.right, y1});
    }
    DrawNode(layout, node, r.left, midY);
}

void CTreeLoadingInterface::DrawNode(CTreeLayoutState& layout, int node, int x, int midY)
{
    CTreePainter& painter = layout.painter;
    CTreeDrawRequest& request = layout.request;
    const CEvolutionaryTree& tree = layout.tree;
    const float s = request.scale;
    const int half = NodeBoxSize(s) / 2;
    const CTreeRect box{x - half, midY - half, x + half, midY + half};
    const bool underMouse = node == request.nodeUnderMouse;
    const bool current = node == request.currentNode;
    painter.FillRect(box, kWhite);
    DrawNodeBox(painter, box, s, underMouse, current);
    if (request.hitBoxes != nullptr)
        request.hitBoxes->push_back(CNodeHitBox{node, box.Grown(2, 2)});

    const bool leaf = tree.GetChildCount(node) == 0;
    const std::string model = tree.GetModel(node);
    const std::string text = NodeLabel(tree, node);
    painter.SetFont(leaf ? layout.largeFont : layout.smallFont);
    const auto [width, height] = painter.MeasureText(text);
    const int left = box.right + (box.right - box.left);
    const CTreeRect label =
        CTreeRect{left, midY - height / 2, left + width, midY - height / 2 + height}.Grown(3, 2);
    painter.FillRect(label, kWhite);
    DrawNodeLabel(painter, label.left + 2, label.top + 2, text, s, underMouse, current,
                  leaf && IsNoModel(model));
    if (m_storage != nullptr && !IsNoModel(model) && m_storage->GetMesh(model) == nullptr)
        painter.Draw3dRect(label, kNoModel);
    painter.SetFont(layout.largeFont);
    if (request.hitBoxes != nullptr)
        request.hitBoxes->push_back(CNodeHitBox{node, label.Grown(2, 2)});
}
