#pragma once

#include "fields/LatticeWinding.h"
#include "toolbox/CPoint.h"
#include "toolbox/CTriangleCells.h"
#include "toolbox/TriangleLineSearch.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class SparseDistanceField;

// A scan as its blend field saw it (its parts turned outward, its open rims capped), kept once the field
// is freed, to tell its side and distance at the lattice nodes beyond its band: where another scan's band
// reaches, every scan counts with its own signed distance, so that a part only some scans hold is blended
// by the weights rather than by the scans that happen to lie near it.
class CFarScan
{
public:
    // Takes the field's blend geometry (SparseDistanceField::TakeBlendGeometry) and the nodes it reached
    // (ReachesNode). band: the field's maximum distance. Lists the nodes and builds the search structures on
    // up to threadCount threads (0: one per core); the same scan on any count.
    explicit CFarScan(SparseDistanceField& field, int threadCount = 1);
    CFarScan(const CFarScan&) = delete;
    CFarScan& operator=(const CFarScan&) = delete;

    // Whether the scan's field reached node (x, y, z) (and so added to the sums there).
    bool Reached(int x, int y, int z) const;
    // The cells of the block of the given index (of the field's lattice, in the grids' cell order) that it
    // reached, as a mask (bit c: cell c).
    std::uint64_t ReachedCells(long long index) const;
    // The nodes it reached.
    long long ReachedCount() const { return m_reachedCount; }

    // The scan's signed distance at p: positive inside, negative outside, its size the distance to the
    // nearest of its triangles (caps included) up to reach, reach beyond. capped: whether a cap across an
    // open rim lies as near as the scan's own triangles (nearest a cap or its rim: the scan does not tell the
    // side there). Not a number where the side cannot be told: a scan that is not closed (with its caps)
    // tells it where lines cast both ways along three axes all agree. (x, y, z): p's node on the field's
    // lattice. The first call builds the scan's search structures; any number of threads may ask at once
    // after it, and the first calls of several threads wait for one build.
    float SignedDistance(const Toolbox::CPoint<float>& p, float reach, bool& capped, int x, int y, int z) const;

private:
    void Build() const;
    long long BlockOf(int x, int y, int z) const;

    std::vector<float> m_vertices;
    std::vector<int> m_triangles; // the scan's, then its caps'
    int m_capTriangles = 0;
    float m_band = 0;
    int m_blocks[3] = {0, 0, 0};
    std::vector<std::pair<long long, std::uint64_t>> m_reached; // per present block, its reached cells
    long long m_reachedCount = 0;

    mutable std::once_flag m_built;
    mutable std::unique_ptr<CTriangleCells> m_own, m_caps;
    LatticeWinding m_winding; // the field's (BlendGeometry::winding): when the capped scan is closed and oriented
    mutable std::vector<int32_t> m_all;
    mutable std::unique_ptr<CTriangleLineSearch> m_lines; // otherwise, most half-lines decide
};
