#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Union-find over vertex indices: parent[v] == v for a root, the smaller index of two joined sets the root.

// The root of v's set, its path halved on the way.
inline int Root(std::vector<int>& parent, int v)
{
    while (parent[static_cast<std::size_t>(v)] != v)
        v = parent[static_cast<std::size_t>(v)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)])];
    return v;
}

// Joins the sets of a and b.
inline void Join(std::vector<int>& parent, int a, int b)
{
    a = Root(parent, a), b = Root(parent, b);
    if (a != b)
        parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
}
