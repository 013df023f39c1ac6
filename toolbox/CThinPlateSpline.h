#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/GslHandles.h"

#include <string>
#include <vector>

class CSimplePointSet;
class CSlidingSpec;

// The thin-plate-spline warp that carries control points exactly onto target points and interpolates
// smoothly elsewhere, in two kinds:
//  - 3-D with kernel U(r) = r (Compute, Transform): aligns landmark configurations and reports a bending
//    energy; the semi-landmark sliding (ComputeSliding) builds on its system;
//  - 2-D with kernel U(r) = r^2 ln r (ComputeLog, TransformLog): warps images and planar point sets; r is
//    still the 3-D distance, the affine part uses x and y only.
// Every fit first drops duplicated point pairs, then solves the spline's linear system in double precision
// (the affine part projected out and the definite remainder solved by Cholesky; when that block is not
// definite, GSL's LU decomposition of the whole system; every status is checked) and keeps the
// coefficients, which the transforms apply to any point set. A fit of 1,000 or more points that no other
// dense solve runs beside uses all cores for its BLAS calls (CBlasUse).
//
// Coefficients: an (n+4) x 3 matrix after Compute, (n+3) x 2 after ComputeLog. Rows 0..n-1 hold the kernel
// weight of control point i per output coordinate, then the constant row and the rows multiplying x, y
// and (3-D) z.
//
// Bending energy: sum over the output coordinates k of w_k . y_k, with w_k the kernel weights and y_k the
// targets, which equals y_k' B y_k for B the top-left n x n block of the inverse system matrix (the bending
// energy matrix) and is w_k' K w_k for the kernel matrix K. For U = r the kernel is conditionally negative
// definite and the sum is negated, so the energy is >= 0 for both kinds and 0 for an affine warp. No 1/(8 pi)
// or other constant factor is applied.
//
// GSL: the fits rely on GSL's error handler being off (the program and every test program switch it off
// once at start) and never change it, so fits may run on several threads at once.
//
// States: empty -> fitted -> fitted again (the old coefficients are released) -> empty (Free). A fit that
// fails on its input counts leaves the previous fit; one that fails on a singular system leaves no
// coefficients (the transforms then do nothing, besides TransformLog clearing its target).
class CThinPlateSpline
{
public:
    // An empty spline: regularisation 0, energy 0, no control points, no coefficients.
    CThinPlateSpline() = default;
    CThinPlateSpline(const CThinPlateSpline&) = delete;
    CThinPlateSpline& operator=(const CThinPlateSpline&) = delete;

    // Fits the 3-D spline (U(r) = r) from source to target: FindUniquePointPairs, then Fit.
    // Returns false when either fails (see there).
    bool Compute(const CSimplePointSet& source, const CSimplePointSet& target);

    // Fits the 2-D spline (U(r) = r^2 ln r): FindUniquePointPairs, then FitLog.
    bool ComputeLog(const CSimplePointSet& source, const CSimplePointSet& target);

    // Appends the warped source points to target (which is not emptied first). A missing source point is
    // appended missing with its own position; present points are appended present; second flags clear.
    // Nothing happens without coefficients. source and target are different sets; a mesh view as target
    // leaves its mesh unchanged (AddPoint). Cost: count times control points.
    void Transform(const CSimplePointSet& source, CSimplePointSet& target) const;

    // Clears target, then (with coefficients) appends the 2-D warp of every source point as Transform
    // does; z of every warped point is 0.
    void TransformLog(const CSimplePointSet& source, CSimplePointSet& target) const;

    // The bending energy of the last fit (see the class comment); 0 before any.
    float GetBendingEnergy() const { return m_bendingEnergy; }

    // Releases the coefficients and the control points; the spline is empty.
    void Free();

    // ---- Lower-level operations ----

    // Fits the 3-D spline on two lists. Needs n >= 4 points in each and the control points not all in one
    // plane (HasFullAffineRank).
    // In:  control, targets - n points each, no duplicates.
    // Returns false, spline unchanged, when the counts differ or n < 4. Returns false with the control
    // points copied and no coefficients when the system is singular or GSL fails.
    // Cost: n^3 / 3 for the Cholesky factorisation (2 n^3 / 3 for the LU fallback), O(n^2) memory.
    bool Fit(const std::vector<Toolbox::CPoint<float>>& control,
             const std::vector<Toolbox::CPoint<float>>& targets);

    // Fits the 2-D spline on two lists: n >= 3 points, control points not all on one line in (x, y).
    // Failures as Fit.
    bool FitLog(const std::vector<Toolbox::CPoint<float>>& control,
                const std::vector<Toolbox::CPoint<float>>& targets);

    // The 3-D system: L(i, j) = |c_i - c_j| (i != j), L(i, i) = regularisation, L(i, n) = 1,
    // L(i, n+1..n+3) = c_i.x, y, z, mirrored into rows n..n+3; the bottom-right 4 x 4 block zero.
    // Out: system - (n+4) x (n+4).
    void BuildSystem(const std::vector<Toolbox::CPoint<float>>& control, gsl_matrix& system) const;

    // The same matrix from the first n positions of a point set (missing flags ignored); the rows and
    // columns from n to the matrix's size that the affine part does not fill are zeroed.
    // In:  set - at least n points. Out: system - square, at least n+4 rows.
    void BuildSystemFromSet(const CSimplePointSet& set, gsl_matrix& system, int n) const;

    // sign * sum_k w_k . y_k over the columns k of weights, with w_k the first n rows of weights and y_k the
    // first n rows of targets (see the class comment; sign is -1 for U = r and +1 for U = r^2 ln r).
    static float ComputeBendingEnergy(int n, const gsl_matrix& weights, const gsl_matrix& targets,
                                      double sign);

    // One semi-landmark sliding step (the stationary and slid sets are the spec's): slides the spec's slid
    // points of slid along their curve tangents or surface tangent planes so that the bending energy of the
    // 3-D spline from stationary onto slid becomes as small as possible (scaled by the step factor), then
    // puts them back onto their curves and the mesh surface (ReprojectSemiLandmarks). This spline serves as
    // scratch and holds no fit afterwards; only its regularisation is read.
    // Out: caption, message - on a reported failure, the message box caption ("Sliding error" for
    //      inconsistent input, "Sliding message" for duplicated points) and its text; unchanged otherwise.
    // Returns false for inconsistent input (message), no slid point (no message), duplicated stationary
    // points (message) and a singular system or GSL failure (no message); slid is then unchanged.
    // Cost: O(n^3) for the inverse system, O(m^3) for the slide (m slid points), plus the projections.
    bool ComputeSliding(const CSimplePointSet& stationary, CSimplePointSet& slid, CSlidingSpec& spec,
                        std::string& caption, std::string& message);

    // ---- Accessors ----

    // lambda, placed on the diagonal of the kernel block; 0 (nothing here changes it).
    float GetRegularisation() const { return m_regularisation; }
    // Whether the last fit left coefficients (false when empty or after a singular fit).
    bool HasCoefficients() const { return m_coefficients != nullptr; }
    // The coefficient matrix (see the class comment); null without coefficients.
    const gsl_matrix* GetCoefficients() const { return m_coefficients.get(); }
    // n + 4 after Fit, n + 3 after FitLog.
    int GetCoefficientRows() const { return m_coefficientRows; }
    // The control points of the last fit, after duplicates were dropped.
    const std::vector<Toolbox::CPoint<float>>& GetControlPoints() const { return m_controlPoints; }

private:
    // Shared body of Fit and FitLog; dimensions 3 or 2.
    bool FitKernel(const std::vector<Toolbox::CPoint<float>>& control,
                   const std::vector<Toolbox::CPoint<float>>& targets, int dimensions);

    // Warps the present source points into target; dimensions 3 or 2.
    void Warp(const CSimplePointSet& source, CSimplePointSet& target, int dimensions) const;

    float m_regularisation = 0.0f;
    float m_bendingEnergy = 0.0f;
    std::vector<Toolbox::CPoint<float>> m_controlPoints;
    GslMatrixPtr m_coefficients;
    int m_coefficientRows = 0;
};
