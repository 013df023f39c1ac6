#pragma once

class CMesh;

// Brings a surface made in the blended space of a species average into the atlas's own frame.
// The frame is the similarity (uniform scale, rotation, translation) that best carries the atlas's aligned
// copy (its vertices as the alignment warped them into the blended space) onto the atlas's own vertices:
// the scale is the ratio of their root-mean-square spreads about their centroids, then a rigid fit
// (CHornAlignment) over all vertices, paired by index. The same similarity moves surface's vertices; its
// normals and bounds are left for the caller to update.
// In:  alignedAtlas, atlas - the same mesh before and after the warp (equal vertex counts).
// Returns false, surface unchanged, when the counts differ, either mesh has no extent or the fit fails.
bool PlaceInAtlasFrame(CMesh& surface, const CMesh& alignedAtlas, const CMesh& atlas);
