#pragma once

// An (item, value) pair ranked by its value.
struct ItemValuePair
{
    int item;
    float value;
};

// Strict orderings for sorting pairs by value: descending (p before q when p.value > q.value) and
// ascending (p before q when p.value < q.value).
inline bool ComparePairsDescending(const ItemValuePair& p, const ItemValuePair& q)
{
    return p.value > q.value;
}

inline bool ComparePairsAscending(const ItemValuePair& p, const ItemValuePair& q)
{
    return p.value < q.value;
}
