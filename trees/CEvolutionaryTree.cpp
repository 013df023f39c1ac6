/*
 * Holds the tree as a flat node list linked by ids, with edits and queries that look nodes up by
 * linear search. Each link is stored twice, as the child's parent id and in the parent's child
 * lists, and edits must keep both sides in step. Times and depths are also both stored, so moving
 * a node in time recomputes the depths. Positions in the list change when nodes are deleted, so
 * callers hold ids rather than indices.
 */
#include "trees/CEvolutionaryTree.h"

#include "project/CTreeInterface.h"

#include "toolbox/EqualNoCase.h"

#include <algorithm>
#include <unordered_map>
#include <cmath>
#include <deque>

namespace
{
// Stands in for any id that names no node: no parent, no children, time 0 and depth 0.
const CEvolutionaryTree::CNode& EmptyNode()
{
    static const CEvolutionaryTree::CNode node;
    return node;
}

std::string NodeName(int number)
{
    return "Node " + std::to_string(number);
}

int PositionOf(const std::vector<int>& ids, int id)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : int(found - ids.begin());
}

void SwapChildren(CEvolutionaryTree::CNode& node, int i, int j)
{
    std::swap(node.childIds[i], node.childIds[j]);
    // The name list may be shorter than the id list, so names are exchanged only when both
    // positions exist in it.
    if (std::size_t(std::max(i, j)) < node.childNames.size())
        std::swap(node.childNames[i], node.childNames[j]);
}
} // namespace

void CEvolutionaryTree::CNode::MoveChildUp(int childId)
{
    const int i = PositionOf(childIds, childId);
    if (i > 0)
        SwapChildren(*this, i, i - 1);
}

void CEvolutionaryTree::CNode::MoveChildDown(int childId)
{
    const int i = PositionOf(childIds, childId);
    if (i >= 0 && i + 1 < int(childIds.size()))
        SwapChildren(*this, i, i + 1);
}

bool CEvolutionaryTree::CNode::CanMoveChildUp(int childId) const
{
    return PositionOf(childIds, childId) > 0;
}

bool CEvolutionaryTree::CNode::CanMoveChildDown(int childId) const
{
    const int i = PositionOf(childIds, childId);
    return i >= 0 && i + 1 < int(childIds.size());
}

CEvolutionaryTree::CEvolutionaryTree()
{
    CNode root;
    root.id = 0;
    root.name = "Root";
    root.model = kNoModel;
    root.time = 16.0f;
    m_nodes.push_back(root);
    // The root must already be in the list, because AddNode looks its parent up there. The child
    // gets id 2, time 16 - 2 = 14 and depth 2.
    AddNode(0);
}

CEvolutionaryTree::CEvolutionaryTree(const CEvolutionaryTree& other)
{
    *this = other;
}

CEvolutionaryTree& CEvolutionaryTree::operator=(const CEvolutionaryTree& other)
{
    // Without this test, Clear would empty the very tree being copied.
    if (this == &other)
        return *this;
    Clear();
    m_nodes = other.m_nodes;
    // Each tree owns its own clone, so clearing one leaves the other's storage alone.
    if (other.m_storage)
        m_storage = other.m_storage->Clone();
    return *this;
}

CEvolutionaryTree::~CEvolutionaryTree()
{
    Clear();
}

void CEvolutionaryTree::Clear()
{
    m_nodes.clear();
    m_storage.reset();
}

void CEvolutionaryTree::SetStorage(const CMeshBlend::CTreeInterface* storage)
{
    m_storage = storage ? storage->Clone() : nullptr;
}

void CEvolutionaryTree::RenumberIds()
{
    // The whole table is built before any id is rewritten, because child links point forward in
    // the list. Ids 0, 2, 5 become 0, 1, 2; names keep their old numbers.
    std::unordered_map<int, int> ids;
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        ids[m_nodes[i].id] = int(i);
    const auto map = [&](int id)
    {
        const auto it = ids.find(id);
        // A link to an id that names no node becomes -1.
        return it == ids.end() ? -1 : it->second;
    };
    for (CNode& node : m_nodes)
    {
        node.id = map(node.id);
        node.parent = node.parent == -1 ? -1 : map(node.parent);
        for (int& child : node.childIds)
            child = map(child);
    }
}

int CEvolutionaryTree::IndexOf(int id) const
{
    // -1 marks an absent link, so negative ids never match a node.
    if (id < 0)
        return -1;
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
    {
        if (m_nodes[i].id == id)
            return int(i);
    }
    return -1;
}

const CEvolutionaryTree::CNode& CEvolutionaryTree::GetNode(int id) const
{
    const int i = IndexOf(id);
    return i < 0 ? EmptyNode() : m_nodes[i];
}

// The reference leads into the node list and must not be kept across AddNode, DeleteSubtree or
// Clear.
CEvolutionaryTree::CNode& CEvolutionaryTree::GetNode(int id)
{
    // Changes aimed at no node go to a scratch node that is reset on every such lookup.
    static thread_local CNode scratch;
    const int i = IndexOf(id);
    if (i >= 0)
        return m_nodes[i];
    scratch = CNode();
    return scratch;
}

int CEvolutionaryTree::AddNode(int parent)
{
    const int p = IndexOf(parent);
    if (p < 0)
        return -1;
    int highest = 1;
    for (const CNode& node : m_nodes)
        highest = std::max(highest, node.id);
    // The id stays above every id in use (unique), and skips names already taken.
    int candidate = highest + 1;
    while (FindNodeByName(NodeName(candidate)) >= 0)
        ++candidate;
    CNode node;
    node.id = candidate;
    node.name = NodeName(candidate);
    node.model = kNoModel;
    node.parent = parent;
    node.time = m_nodes[p].time - 2.0f;
    // The depth grows by the new branch length: under a parent of time 14 and depth 2, the child
    // gets time 12 and depth 4.
    node.depth = m_nodes[p].depth + (m_nodes[p].time - node.time);
    // The parent is reached by index each time, since appending to the list may move its nodes.
    m_nodes[p].childIds.push_back(node.id);
    m_nodes[p].childNames.push_back(node.name);
    m_nodes.push_back(node);
    return candidate;
}

void CEvolutionaryTree::DeleteSubtree(int id)
{
    if (id == 0 || IndexOf(id) < 0)
        return;
    // Works through the subtree breadth first. Deleting node 2 with children 3 and 4 takes 2 out
    // of its parent's lists and queues 3 and 4, which later passes remove.
    std::deque<int> queue{id};
    while (!queue.empty())
    {
        const int x = queue.front();
        queue.pop_front();
        for (auto it = m_nodes.begin(); it != m_nodes.end();)
        {
            if (it->id == x)
            {
                // The child ids must be queued before the erase destroys the node that holds them.
                queue.insert(queue.end(), it->childIds.begin(), it->childIds.end());
                it = m_nodes.erase(it);
                continue;
            }
            // Runs backwards so that an erase does not shift entries still to be visited.
            for (int k = int(it->childIds.size()) - 1; k >= 0; --k)
            {
                if (it->childIds[k] != x)
                    continue;
                it->childIds.erase(it->childIds.begin() + k);
                if (std::size_t(k) < it->childNames.size())
                    it->childNames.erase(it->childNames.begin() + k);
            }
            ++it;
        }
    }
}

// The first reason that applies is the one returned, and an empty result means the text can be
// written. Empty text passes.
std::string CEvolutionaryTree::DescribeUnwritableText(const std::string& text)
{
    if (text.find('"') != std::string::npos)
        return "it holds a double quote (\"), which the tree file puts around names and cannot store inside "
               "one";
    if (text.find_first_of("\r\n") != std::string::npos)
        return "it holds a line break, which the tree file cannot store inside a name";
    if (EqualNoCase(text, "end"))
        return "the tree file marks its end with \"end\"";
    if (text.size() > kMaxTextBytes)
        return "the tree file stores at most " + std::to_string(kMaxTextBytes) + " bytes of a name";
    return {};
}

bool CEvolutionaryTree::IsWritableText(const std::string& text) const
{
    return DescribeUnwritableText(text).empty();
}

bool CEvolutionaryTree::SetName(int id, const std::string& name)
{
    const int i = IndexOf(id);
    // The name search includes the node itself, so changing only the letter case of its name is
    // refused as well.
    if (i < 0 || !IsWritableText(name) || FindNodeByName(name) >= 0)
        return false;
    m_nodes[i].name = name;
    // The parent keeps a copy of the name, which has to follow the change.
    const int p = IndexOf(m_nodes[i].parent);
    if (p >= 0)
    {
        const int k = PositionOf(m_nodes[p].childIds, id);
        if (k >= 0 && std::size_t(k) < m_nodes[p].childNames.size())
            m_nodes[p].childNames[k] = name;
    }
    return true;
}

bool CEvolutionaryTree::SetModel(int id, const std::string& model)
{
    const int i = IndexOf(id);
    // Unlike names, models need not be unique: several nodes may stand for the same mesh file.
    if (i < 0 || !IsWritableText(model))
        return false;
    m_nodes[i].model = model;
    return true;
}

void CEvolutionaryTree::SetTime(int id, float time)
{
    const int i = IndexOf(id);
    if (i < 0)
        return;
    CNode& node = m_nodes[i];
    const float d = time - node.time;
    if (std::fabs(d) < 0.0001f)
        return;
    node.time += d;
    // A depth is the summed branch length from the root, its age below the root's: every depth follows
    // (a new root age moves all of them), or the weights would blend by the branches before the edit.
    // Parents stand before their children: the first node is the root.
    const float rootTime = m_nodes.front().time;
    // Moving the root from 16 to 20 changes the depth of a node at 14 from 2 to 6.
    for (CNode& each : m_nodes)
        each.depth = rootTime - each.time;
}

void CEvolutionaryTree::MoveChildUp(int id)
{
    // The root and unknown ids have parent -1, which IndexOf turns into -1, so the call then does
    // nothing.
    const int p = IndexOf(GetParent(id));
    if (p >= 0)
        m_nodes[p].MoveChildUp(id);
}

void CEvolutionaryTree::MoveChildDown(int id)
{
    const int p = IndexOf(GetParent(id));
    if (p >= 0)
        m_nodes[p].MoveChildDown(id);
}

bool CEvolutionaryTree::CanMoveChildUp(int id) const
{
    const int p = IndexOf(GetParent(id));
    return p >= 0 && m_nodes[p].CanMoveChildUp(id);
}

bool CEvolutionaryTree::CanMoveChildDown(int id) const
{
    const int p = IndexOf(GetParent(id));
    return p >= 0 && m_nodes[p].CanMoveChildDown(id);
}

int CEvolutionaryTree::FindNodeByName(const std::string& text) const
{
    for (const CNode& node : m_nodes)
    {
        if (EqualNoCase(node.name, text))
            return node.id;
    }
    return -1;
}

int CEvolutionaryTree::GetChildCount(int id) const
{
    return int(GetNode(id).childIds.size());
}

int CEvolutionaryTree::GetChild(int id, int i) const
{
    const CNode& node = GetNode(id);
    return i >= 0 && i < int(node.childIds.size()) ? node.childIds[i] : -1;
}

// The position must name a child: otherwise the child's time reads as 0 and the result is the
// node's own time.
float CEvolutionaryTree::GetBranchLength(int id, int i) const
{
    return GetTime(id) - GetTime(GetChild(id, i));
}

float CEvolutionaryTree::GetBranchLengthTo(int id, int childId) const
{
    // The position is checked here, so a node that is not a child gives 0 rather than reaching
    // GetBranchLength.
    const int k = PositionOf(GetNode(id).childIds, childId);
    return k < 0 ? 0.0f : GetBranchLength(id, k);
}

float CEvolutionaryTree::GetDepth(int id) const
{
    return GetNode(id).depth;
}

int CEvolutionaryTree::GetParent(int id) const
{
    return GetNode(id).parent;
}

float CEvolutionaryTree::GetTime(int id) const
{
    return GetNode(id).time;
}

float CEvolutionaryTree::GetRootTime() const
{
    return GetTime(0);
}

int CEvolutionaryTree::GetRootTimeCeiling() const
{
    const float x = GetRootTime();
    const int n = int(x);
    // The conversion to int cuts off the fraction: 16.3 gives 16 and is raised to 17, while 16.0
    // stays 16.
    return x - float(n) > 0 ? n + 1 : n;
}

std::string CEvolutionaryTree::GetName(int id) const
{
    return GetNode(id).name;
}

std::string CEvolutionaryTree::GetModel(int id) const
{
    return GetNode(id).model;
}

bool CEvolutionaryTree::IsInSubtree(int a, int b) const
{
    if (a == b)
        return true;
    // Climb from b; the number of steps is bounded so that damaged links cannot loop.
    int x = b;
    for (std::size_t steps = 0; steps <= m_nodes.size() && x != -1; ++steps)
    {
        x = GetParent(x);
        // The climb ends at -1 above the root, so an a of -1 must not count as found there.
        if (x == a && a != -1)
            return true;
    }
    return false;
}

int CEvolutionaryTree::FindCommonAncestor(int a, int b) const
{
    // Covers the case where a is itself an ancestor of b; the climb below starts at a's parent.
    if (a == b || IsInSubtree(a, b))
        return a;
    int x = a;
    for (std::size_t steps = 0; steps <= m_nodes.size(); ++steps)
    {
        x = GetParent(x);
        if (x == 0 || x == -1)
            return 0;
        // For siblings 3 and 4 under node 2, the climb from 3 reaches 2, whose subtree holds 4, so
        // 2 is the answer. If b is an ancestor of a, the climb stops at b itself.
        if (IsInSubtree(x, b))
            return x;
    }
    return 0;
}

void CEvolutionaryTree::SetTimesFromDepth(int id, float depth)
{
    std::vector<int> stack{id};
    std::size_t visited = 0;
    // The visit count bounds the walk, so links that form a loop cannot keep it running.
    while (!stack.empty() && visited++ <= m_nodes.size())
    {
        const int i = IndexOf(stack.back());
        stack.pop_back();
        if (i < 0)
            continue;
        // Stored depths are read, not changed: with depth 10, a node at depth 4 gets time 6 and
        // one at depth 12 gets 0.
        m_nodes[i].time = std::max(0.0f, depth - m_nodes[i].depth);
        // Pushed in reverse, so that the first child is taken off the stack first.
        stack.insert(stack.end(), m_nodes[i].childIds.rbegin(), m_nodes[i].childIds.rend());
    }
}
