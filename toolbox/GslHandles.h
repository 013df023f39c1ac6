#pragma once

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_permutation.h>
#include <gsl/gsl_vector.h>

#include <cstddef>
#include <memory>

// Owning pointers of GSL objects, freed with GSL's own functions. With GSL's error handler off (the
// program switches it off at start) the allocations answer null when memory runs out; callers check.

struct GslMatrixDeleter
{
    void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
};
struct GslVectorDeleter
{
    void operator()(gsl_vector* v) const { gsl_vector_free(v); }
};
struct GslPermutationDeleter
{
    void operator()(gsl_permutation* p) const { gsl_permutation_free(p); }
};

using GslMatrixPtr = std::unique_ptr<gsl_matrix, GslMatrixDeleter>;
using GslVectorPtr = std::unique_ptr<gsl_vector, GslVectorDeleter>;
using GslPermutationPtr = std::unique_ptr<gsl_permutation, GslPermutationDeleter>;

// A rows x cols matrix of zeros; null when rows or cols is 0 or memory ran out.
inline GslMatrixPtr MakeGslMatrix(std::size_t rows, std::size_t cols)
{
    if (rows == 0 || cols == 0)
        return nullptr;
    return GslMatrixPtr(gsl_matrix_calloc(rows, cols));
}

// A vector of n zeros; null when n is 0 or memory ran out.
inline GslVectorPtr MakeGslVector(std::size_t n)
{
    if (n == 0)
        return nullptr;
    return GslVectorPtr(gsl_vector_calloc(n));
}

// A permutation of n elements; null when n is 0 or memory ran out.
inline GslPermutationPtr MakeGslPermutation(std::size_t n)
{
    if (n == 0)
        return nullptr;
    return GslPermutationPtr(gsl_permutation_alloc(n));
}
