#pragma once

#include "fields/Color.h"
#include "fields/SparseGridHash.h"
#include "fields/SurfaceExtraction.h"
#include "toolbox/CVector.h"

#include <ostream>
#include <vector>

class CProgressPoll;

// The surface of one blending step's fields: A and B are normalised, the vector field D is given one
// orientation by propagation, a signed field S = 0.5 * (oriented unit vector . C) is formed and extended
// over C's band, and the zero level of S is polygonized. One object serves one ExtractSurface call.
class PropagationSurface
{
public:
    using VectorGrid = SparseGridHashWithDefault<Toolbox::CVector<float>>;

    // a: squared closest distances (normalised in place); b: first-second distances (copied); c: reference
    // vectors, whose size and corners every grid made here takes; p: unit copy of c (the seed may lie only
    // where p is set); d: vectors to orient, or null for c itself. a, b and p serve the propagation alone:
    // with an oriented input they are not read (a stays as it is). All must outlive ExtractSurface.
    PropagationSurface(SparseGridHashWithDefault<float>& a, const SparseGridHashWithDefault<float>& b,
                       const VectorGrid& c, const VectorGrid& p, const VectorGrid* d);

    // Says that d already has one orientation (each blended vector turned out of its mesh by the mesh's
    // normals): it is then taken as the oriented field as it stands, without propagation, which cannot
    // tell a thin part's two sides or a concavity's facing walls from the two sides of one surface. With
    // no seams to drop, every cube the surface crosses is then polygonized. S is then formed on the threads
    // of SetThreadCount.
    void SetOrientedInput(bool oriented) { m_orientedInput = oriented; }
    // Asked once per block or lattice row all along ExtractSurface (null, the default: never); a stop answer
    // ends it with false and empty lists. The poll must outlive the call.
    void SetPoll(CProgressPoll* poll) { m_poll = poll; }
    // The threads ExtractSurface works on (0: one per core; 1, the default: the calling thread alone); the
    // poll is asked on the calling thread only. The surface is the same on any count.
    void SetThreadCount(int threadCount) { m_threads = threadCount; }

    // Fills the three lists with the surface at iso, coloured by the order in which the propagation reached
    // it (magenta earliest, red latest), its triangles turned so that the closed surface encloses positive
    // volume. Returns true when a triangle came out (false when the poll asked to stop). Progress lines go
    // to log when given.
    bool ExtractSurface(double iso, std::vector<Toolbox::CPoint<float>>& points, std::vector<Color>& colors,
                        std::vector<IsoTriangleIndices>& triangles, std::ostream* log = nullptr);

    // The signed field after ExtractSurface.
    const SparseGridHashWithDefault<float>& GetSignedField() const { return m_signed; }

private:
    void NormaliseFields();
    void OrientVectorField(std::ostream* log);
    void FillUnsetNodes();
    void ColourByOrder(const std::vector<Toolbox::CPoint<float>>& points, std::vector<Color>& colors) const;

    SparseGridHashWithDefault<float>& m_a;
    const SparseGridHashWithDefault<float>& m_givenB;
    SparseGridHashWithDefault<float> m_b; // the normalised copy of B
    const VectorGrid& m_c;
    const VectorGrid& m_p;
    const VectorGrid& m_d;
    VectorGrid m_oriented;
    SparseGridHashWithDefault<float> m_signed;
    SparseGridHashWithDefault<bool> m_mask;
    SparseGridHashWithDefault<unsigned> m_order;
    bool m_orientedInput = false;
    CProgressPoll* m_poll = nullptr;
    int m_threads = 1;
};
