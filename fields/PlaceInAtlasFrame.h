#pragma once

#include "toolbox/CHornAlignment.h"
#include "toolbox/CPoint.h"

#include <vector>

class CMesh;

// The frame of the atlas that a species average was blended over: the similarity (uniform scale, rotation,
// translation) that best carries the atlas's aligned copy (its vertices as the alignment warped them into
// the blended space) onto the atlas's own vertices: the scale is the ratio of their root-mean-square
// spreads about their centroids, then a rigid fit (CHornAlignment) over all vertices, paired by index.
class CAtlasFrame
{
public:
    // Fits the similarity. In: alignedAtlas, atlas - the same mesh before and after the warp (equal vertex
    // counts). False, the frame left unfitted, when the counts differ, either mesh has no extent or the fit
    // fails.
    bool Fit(const CMesh& alignedAtlas, const CMesh& atlas);
    bool IsFitted() const { return m_fitted; }
    // Moves the points (the surface's vertices) from the blended space into the atlas's frame; an
    // unfitted frame leaves them. A surface's normals and bounds are left for the caller to update.
    void Place(std::vector<Toolbox::CPoint<float>>& points) const;
    void Place(CMesh& surface) const;
    Toolbox::CPoint<float> Place(const Toolbox::CPoint<float>& p) const;
    // How many units of the atlas's frame one unit of the blended space spans (1 when unfitted).
    double Scale() const { return m_fitted ? m_scale : 1.0; }

private:
    bool m_fitted = false;
    float m_scale = 1;
    Toolbox::CPoint<float> m_centre; // the aligned copy's centroid, about which the scale applies
    CHornAlignment m_fit;
};

// Brings a surface made in the blended space of a species average into the atlas's own frame (CAtlasFrame).
// Returns false, surface unchanged, when the frame cannot be fitted.
bool PlaceInAtlasFrame(CMesh& surface, const CMesh& alignedAtlas, const CMesh& atlas);
