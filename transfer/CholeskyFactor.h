#pragma once

#include <cstddef>
#include <vector>

struct SparseMatrix;

// A sparse Cholesky factorisation (LL^T, supernodal, METIS fill-reducing ordering) of a symmetric
// positive-definite matrix that stores its lower triangle. The factor is kept for any number of solves
// until Release, a new Analyse, or destruction. Not copyable; one object per thread.
class CholeskyFactor
{
public:
    CholeskyFactor();
    ~CholeskyFactor();
    CholeskyFactor(const CholeskyFactor&) = delete;
    CholeskyFactor& operator=(const CholeskyFactor&) = delete;

    // Finds the ordering and the symbolic factor of the matrix (square, flagged symmetric lower).
    // Returns false, holding no factor, for a matrix of another form or when the analysis fails.
    bool Analyse(const SparseMatrix& matrix);

    // As Analyse, with the given elimination order (a permutation of 0..n-1: order[k] is the unknown
    // eliminated k-th) instead of one found for this matrix. False also when order is no permutation.
    bool Analyse(const SparseMatrix& matrix, const std::vector<int>& order);

    // Computes the numeric factor of the analysed matrix (same pattern as given to Analyse).
    // Returns false, releasing the factor, when the matrix is not positive definite (the factor stopped
    // before its last column) or the factorisation fails.
    bool Factorise(const SparseMatrix& matrix);

    // Takes over the ordering and symbolic factor of another factor (for a matrix of the same pattern),
    // so that Factorise can follow without a new analysis. False when the other holds no analysis.
    bool CopyAnalysis(const CholeskyFactor& other);

    // Analyse then Factorise; the analysis is skipped when the one held was made for a matrix of this
    // very pattern (the ordering is deterministic, so the factor is the same).
    bool Factor(const SparseMatrix& matrix);

    // As Factor, with the given elimination order (see Analyse); the analysis is skipped when the one
    // held was made for this pattern with this order.
    bool Factor(const SparseMatrix& matrix, const std::vector<int>& order);

    // A fill-reducing elimination order (nested dissection) of a symmetric pattern given as its lower
    // triangle, such as a mesh's vertex graph; it may serve several systems on parts of that graph.
    // Out: order - pattern.columns entries, order[k] the k-th unknown. False, order empty, for a matrix
    // of another form or when no order can be found.
    static bool FindOrder(const SparseMatrix& pattern, std::vector<int>& order);

    // Solves A X = B for `count` right-hand sides stored one after another (n values each).
    // Out: solution - n * count values; not meaningful on failure.
    // Returns false without a factor, or when the solve fails or gives a value that is not finite.
    bool Solve(const double* rhs, int count, double* solution) const;

    // Whether the memory of a new factor's values is made ready (Toolbox::PopulatePages) by the shared worker
    // pool's threads as well as the calling one (the pool starts on first use), or by the calling thread
    // alone (the default). Over the cores is faster for a large factor on fresh memory; the results are the
    // same either way.
    void PopulateOverCores(bool overCores);

    // Frees the factor; a later Solve answers false.
    void Release();

    // Stops the factor answering solves (Solve answers false) but keeps its ordering, symbolic factor and
    // storage, so that a later Factor of a matrix of the same pattern only refactors in place.
    void Invalidate();

    // Whether the ordering and symbolic factor held were made for a matrix of exactly this pattern (by
    // the given order; an empty order asks for an analysis that found its own).
    bool HasAnalysisFor(const SparseMatrix& matrix, const std::vector<int>& order = {}) const;

    bool HasFactor() const { return m_factored; }

    // Stored entries of the factor L (its fill), 0 before an analysis.
    double GetFactorEntries() const;

    // Factor the matrix, solve one right-hand side and forget the factor. False as for Factor and Solve.
    static bool FactorAndSolve(const SparseMatrix& matrix, const double* rhs, double* solution);

private:
    struct Impl;
    Impl* m_impl;
    bool m_factored = false;
};
