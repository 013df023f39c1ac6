#pragma once

#include "fields/CPolynomial.h"
#include "landmarks/CTwoDimensionalArrayNoInit.h"
#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <string>
#include <vector>

class CMesh;
class CProgressManager;

// A coarse grid of cells around a mesh, each holding a polynomial whose value approximates the distance to
// the surface and whose gradient the (scaled) surface normal. Cells holding mesh vertices get a least-squares
// fit to them; empty cells get an inverse-distance blend of the fitted polynomials around them; evaluation
// interpolates the eight surrounding cell polynomials trilinearly. Coordinates are in the field's frame,
// whose origin is the outer box's lower corner.
//
// Where no fitted polynomial reaches, the field is undefined: EvaluateAt answers false and the scalar file
// holds kUndefinedValue there.
class CHigherOrderDistanceField
{
public:
    // The value written for samples that no fitted polynomial reaches.
    static constexpr float kUndefinedValue = 1e8f;

    struct CVolItem
    {
        CPolynomial polynomial; // no terms: no polynomial yet
        float centre[3] = {0, 0, 0};
    };

    // Outcome of ConvertToScalarField.
    struct CScalarFieldResult
    {
        bool written = false;
        bool cancelled = false;
        std::string rangeText; // "Min: %1.8g  Max: %1.8g" over the defined samples
        std::string error;
        float minimum = 0;
        float maximum = 0;
    };

    CHigherOrderDistanceField() = default;
    virtual ~CHigherOrderDistanceField() = default;

    // Builds the field: nx, ny, nz cells (each clamped to 3..1000) over the mesh's bounding box widened by
    // 2 * extent / divisor on every side. Reports to the progress manager; answers false when it asks to
    // stop (the field is then incomplete) or when memory runs out.
    bool ComputeHigherOrderDistanceField(const CMesh& mesh, const CProgressManager& progress, int nx, int ny,
                                         int nz, float dx, float dy, float dz);

    // Samples the field on an nx x ny x nz grid spanning the inner box and writes the scalar-field file
    // (header 257, 1, nx, ny, nz, width, height, depth; then the samples, x fastest) through a temporary file
    // renamed over the path. Nothing is written when the progress manager asks to stop or when the path
    // cannot be written (an existing file is then left as it was).
    CScalarFieldResult ConvertToScalarField(const std::string& path, const CProgressManager& progress, int nx,
                                            int ny, int nz) const;

    // The field's value at a point of its frame; false where no fitted polynomial reaches.
    bool EvaluateAt(const float point[3], float& value) const;

    // One cell's least-squares fit to the listed points (value 0, gradient the scaled normal): degree 1, then
    // degree 2 when the first is not exact; a result with error 5 or more is discarded. May drop the worst
    // point from the list (see ComputeFitError).
    static void FitCellPolynomial(CVolItem& item, std::vector<unsigned>& indices,
                                  const std::vector<Toolbox::CPoint<float>>& points,
                                  const std::vector<Toolbox::CVector<float>>& normals);
    // sqrt(sum of squared residuals) / (4 m). Removes the worst point from the list when its residual
    // exceeds 0.1^degree and the list holds at least 9 points.
    static float ComputeFitError(const CPolynomial& polynomial, std::vector<unsigned>& indices,
                                 const std::vector<Toolbox::CPoint<float>>& points,
                                 const std::vector<Toolbox::CVector<float>>& normals, int degree);
    // Fills empty cells with blends of the fitted ones, passes growing the radius, until a third of the cells
    // hold a polynomial, or a pass adds nothing and the radius covers the outer box, or the progress manager
    // asks to stop (false).
    bool PropagateField(const CProgressManager& progress);
    // The inverse-distance blend of the polynomials within radius of the centre, nearest first (ties in list
    // order); no terms when fewer than 3 lie within the radius.
    static CPolynomial BlendPolynomials(const std::vector<const CVolItem*>& items, const float centre[3],
                                        float radius);

    int GetCellCount(int axis) const { return m_counts[axis]; }
    CVolItem& GetItem(int i, int j, int k) { return m_volume[k].At(j, i); }
    const CVolItem& GetItem(int i, int j, int k) const { return m_volume[k].At(j, i); }
    const std::vector<unsigned>& GetCellList(int i, int j, int k) const { return m_cellLists[k].At(j, i); }
    // Six floats each: minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
    const float* GetOuterBox() const { return m_outer; }
    const float* GetInnerBox() const { return m_inner; }
    // The world position of the frame's origin.
    const float* GetOrigin() const { return m_origin; }
    // The radius the last propagation ended with.
    float GetFinalRadius() const { return m_finalRadius; }

private:
    bool BinVertices(const CMesh& mesh, float dx, float dy, float dz,
                     std::vector<Toolbox::CPoint<float>>& points,
                     std::vector<Toolbox::CVector<float>>& normals);
    void FillCellCentres();

    float m_outer[6] = {0, 0, 0, 0, 0, 0};
    float m_inner[6] = {0, 0, 0, 0, 0, 0};
    float m_origin[3] = {0, 0, 0};
    int m_counts[3] = {0, 0, 0};
    std::vector<CTwoDimensionalArrayNoInit<CVolItem>> m_volume;
    std::vector<CTwoDimensionalArrayNoInit<std::vector<unsigned>>> m_cellLists;
    float m_finalRadius = 0;
};
