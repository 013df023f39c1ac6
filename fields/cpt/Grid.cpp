/*
 * Puts the caller's grids into their starting state before elements are offered to them, and
 * reports which optional results are computed. Both follow the flags fixed at construction, so
 * optional grids must have their size before the Grid is built.
 */
#include "fields/cpt/Grid.h"

namespace cpt
{

bool Grid::reset()
{
    // Grid::update replaces a stored distance only by a smaller one, so this large start lets the
    // first element in reach win.
    const Point far{{kFarDistance, kFarDistance, kFarDistance}};
    // Needs a set Grid, as the pointers are otherwise null. The first failure ends the chain,
    // leaving later grids as they were.
    bool done = m_distance->Reset(kFarDistance) && m_second->Reset(kFarDistance) &&
                m_separation->Reset(m_separation->GetDefault()) && m_valid->Reset(true);
    if (done && m_hasGradient)
        done = m_gradient->Reset(far);
    if (done && m_hasClosestPoint)
        done = m_closestPoint->Reset(far);
    if (done && m_hasClosestFace)
        done = m_closestFace->Reset(-1);
    return done;
}

void Grid::printInformation(std::ostream& out) const
{
    const auto& extents = m_lattice.getExtents();
    out << "The grid extents are " << extents[0] << " " << extents[1] << " " << extents[2] << std::endl;
    out << (m_hasGradient ? "The gradient of the distance is being computed."
                          : "The gradient of the distance is not being computed.")
        << std::endl;
    out << (m_hasClosestPoint ? "The closest point is being computed."
                              : "The closest point is not being computed.")
        << std::endl;
    out << (m_hasClosestFace ? "The closest face is being computed."
                             : "The closest face is not being computed.")
        << std::endl;
}

} // namespace cpt
