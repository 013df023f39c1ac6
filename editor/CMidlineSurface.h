#pragma once

#include "toolbox/CMesh.h"
#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <vector>

class CLandmarkData;

// The surface through the midpoints of highlighted two-point dimensions: a plane through their centre,
// normal to their mean direction, bent by a 2-D thin-plate spline (r^2 log r^2) so that it passes through
// every midpoint; a grid of kGridSize x kGridSize vertices over the midpoints' range widened by a fifth
// on each side. Computed once per change of the sorted highlighted list.
class CMidlineSurface
{
public:
    static constexpr int kGridSize = 101;

    struct CRecord
    {
        Toolbox::CPoint<float> midpoint;
        Toolbox::CVector<float> direction;
    };

    CMidlineSurface();

    // Sorts highlighted ascending and, when it differs from the list of the last computation, recomputes
    // the records and the surface from landmarks' dimensions.
    // In:  secondAxis - the specimen's second principal axis (fixes the grid's orientation).
    // Returns true when it recomputed. Fewer than three complete dimensions leave no records and keep
    // the last mesh (for GetMiddleVertex).
    bool Update(std::vector<int>& highlighted, const CLandmarkData& landmarks,
                const Toolbox::CVector<float>& secondAxis);

    // True when the last computation had three or more complete dimensions: draw the surface.
    bool IsDrawable() const { return m_records.size() >= 3; }
    // One per complete highlighted dimension, in index order.
    const std::vector<CRecord>& GetRecords() const { return m_records; }
    CMesh& GetMesh() { return m_mesh; }
    const CMesh& GetMesh() const { return m_mesh; }
    // The grid's centre vertex; the origin while there is no mesh.
    Toolbox::CPoint<float> GetMiddleVertex() const;

private:
    void Compute(const Toolbox::CVector<float>& secondAxis);

    std::vector<int> m_computed;
    std::vector<CRecord> m_records;
    CMesh m_mesh;
};
