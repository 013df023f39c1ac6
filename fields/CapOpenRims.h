#pragma once

#include "toolbox/CVector.h"

#include <memory>
#include <vector>

// Closes the open rims of a triangle mesh that is a closed surface with holes (a scan open at its base):
// each rim loop (a chain of edges with one face, split where it passes a vertex twice) gets a cap of
// triangles over the rim's own vertices, triangulated in the plane that best fits the rim (ear clipping of
// the rim projected onto it) and facing the way the mesh faces, so that capped mesh and cap are one
// consistently oriented closed surface (but for fins on non-manifold edges, WithoutFins: rims are found on
// the surface without them). A rim whose cap would span 0.6 of the mesh's area or more (a sheet,
// a shallow bowl) is left open: the mesh does not enclose anything there.
// vertices: x, y, z per vertex; triangles: three corners each, all in range; the cap's triangles are added
// at the end of triangles, and for each of them its rim's plane at the end of planes. Returns the number of
// triangles added.
struct CapPlane
{
    Toolbox::CVector<float> normal; // unit, the way the cap faces (out of the mesh)
    float offset = 0;               // the plane: normal . p = offset, through the rim's mean vertex
    // The rim projected onto the plane: axes u, v across it and the rim's corners in them, and how far the
    // corners lie off the plane at most.
    struct Outline
    {
        Toolbox::CVector<double> u, v;
        std::vector<std::pair<double, double>> corners;
        double depth = 0;
        std::vector<int> loop; // the rim's vertices, in the order of corners
    };
    std::shared_ptr<const Outline> outline;

    // Whether p lies beyond the plane (on the side the cap faces).
    bool Beyond(const Toolbox::CVector<double>& p) const;
    // Whether p lies beyond the plane by at most twice the rim's depth: among the rim's own walls.
    bool JustBeyond(const Toolbox::CVector<double>& p) const;
    // Whether p projects onto the plane inside the rim's outline (even-odd rule).
    bool Over(const Toolbox::CVector<double>& p) const;
};
// How much farther than a scan's own surface its rim may lie for a point beyond the rim's plane to count as
// nearest the rim: its nearest own point lies on the wall just past the rim, and it lies across the opening,
// where the scan holds nothing.
inline constexpr float kRimTie = 1.05f;

int CapOpenRims(const std::vector<float>& vertices, std::vector<int>& triangles,
                std::vector<CapPlane>& planes);

// The rim loops of the triangles (three corners each, below vertexCount) in the order a cap runs them
// (against the boundary edges), each passing a vertex once: a rim passing a vertex twice is split there.
// chains (may be null): set when some boundary edges run in a chain that is no loop (a mesh not oriented,
// or a fin on a non-manifold edge).
std::vector<std::vector<int>> CapLoops(const std::vector<int>& triangles, std::size_t vertexCount,
                                       bool* chains = nullptr);

// Closes one rim loop of a mesh with triangles of its own vertices as CapOpenRims caps a rim (ear clipping in
// the plane across the loop's Newell normal). loop: the rim's vertices in the order the cap runs them
// (against the mesh's boundary edges), each once; the triangles are added at the end of triangles. Returns
// how many (none for a loop of no area).
int CapLoop(const std::vector<float>& vertices, const std::vector<int>& loop, std::vector<int>& triangles);
