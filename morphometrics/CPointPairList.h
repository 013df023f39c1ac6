#pragma once

#include "morphometrics/CPointPair.h"

#include <vector>

class CMatrix3x3;

// Point pairs in insertion order, with the two outer-product sums of the single-axis retrodeformation.
class CPointPairList
{
public:
    void Add(const CPointPair& pair) { m_pairs.push_back(pair); }
    int Count() const { return static_cast<int>(m_pairs.size()); }
    const CPointPair& Get(int i) const { return m_pairs[i]; }

    // Moves every point by -v.
    void Translate(const CVector3d& v);

    // out = sum over the pairs of p0 p0^T + p1 p1^T, from zero in list order. Returns out.
    CMatrix3x3& SumOfSelfOuterProducts(CMatrix3x3& out) const;

    // out = sum over the pairs of p0 p1^T + p1 p0^T, from zero in list order. Returns out.
    CMatrix3x3& SumOfCrossOuterProducts(CMatrix3x3& out) const;

private:
    std::vector<CPointPair> m_pairs;
};
