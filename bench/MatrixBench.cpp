// Timings of the dense matrix operations of the retrodeformation, 3 x 3 (the size the methods use) and
// 100 x 100, each beside the GSL routine it stands for, called directly in the same run. Run by hand:
// build/bench/MatrixBench.
#include "morphometrics/CDenseMatrix.h"
#include "morphometrics/ComputeSymmetricEigen.h"
#include "morphometrics/DenseSVD.h"
#include "morphometrics/SingularValueDecomposition.h"
#include "toolbox/MathMatrixBase.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_eigen.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>

#include <random>
#include <vector>

namespace
{

// A random n x n matrix, symmetric when asked, made diagonally heavy so that it is well conditioned.
std::vector<double> RandomValues(int n, bool symmetric, unsigned seed = 7)
{
    // The generator restarts from the same seed on each call, so two calls with equal arguments
    // return the same numbers. That is what lets a benchmark and its GSL counterpart, which fill
    // their inputs separately, work on one and the same matrix.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> values(static_cast<std::size_t>(n) * n);
    // Row by row order matters: below the diagonal the symmetric case copies the mirrored element,
    // which an earlier row has already set. Adding n to the diagonal keeps it at least as large as
    // the rest of its row together: for n = 3 it lies between 2 and 4, while the two other
    // elements sum to at most 2 in magnitude.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            values[r * n + c] = symmetric && c < r ? values[c * n + r] : value(random) + (r == c ? n : 0);
    return values;
}

// Values are drawn as double and then converted to T, so a float matrix is the rounded form of the
// double one of that size. The array handed to the constructor lives only until the return
// statement ends.
template <typename T> MathMatrixBase<T> Matrix(int n, bool symmetric = false)
{
    const std::vector<double> values = RandomValues(n, symmetric);
    return MathMatrixBase<T>(n, n, std::vector<T>(values.begin(), values.end()).data());
}

// A GSL copy of the same matrix, with the scratch objects of the routines.
struct GslInput
{
    // Allocates everything for order n up front, so that no benchmark times these allocations. The
    // object owns all eight pointers until its destructor frees them.
    explicit GslInput(int n, bool symmetric = false)
        : source(gsl_matrix_alloc(n, n)), work(gsl_matrix_alloc(n, n)), other(gsl_matrix_alloc(n, n)),
          permutation(gsl_permutation_alloc(n)), vector(gsl_vector_alloc(n)), rhs(gsl_vector_alloc(n)),
          scratch(gsl_vector_alloc(n)), eigen(gsl_eigen_symmv_alloc(n))
    {
        const std::vector<double> values = RandomValues(n, symmetric);
        // A flat copy is enough because a freshly allocated GSL matrix stores its rows without
        // gaps: with n = 3, element (1, 2) is index 5 on both sides.
        for (int i = 0; i < n * n; ++i)
            source->data[i] = values[i];
        // The right-hand side 0, 1, ..., n - 1 equals the one BM_Solve uses.
        for (int i = 0; i < n; ++i)
            gsl_vector_set(rhs, i, i);
    }
    ~GslInput()
    {
        gsl_eigen_symmv_free(eigen);
        gsl_vector_free(scratch);
        gsl_vector_free(rhs);
        gsl_vector_free(vector);
        gsl_permutation_free(permutation);
        gsl_matrix_free(other);
        gsl_matrix_free(work);
        gsl_matrix_free(source);
    }
    gsl_matrix* source;
    // The routines overwrite their input, so they run on this copy, refilled from source in every
    // iteration.
    gsl_matrix* work;
    // Receives the second matrix result: the inverse, the right singular vectors or the
    // eigenvectors.
    gsl_matrix* other;
    gsl_permutation* permutation;
    // Receives the solution, the singular values or the eigenvalues, depending on the routine.
    gsl_vector* vector;
    gsl_vector* rhs;
    gsl_vector* scratch;
    gsl_eigen_symmv_workspace* eigen;
};

void BM_Solve(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const MathMatrixBase<double> a = Matrix<double>(n);
    std::vector<double> b(n);
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        b[i] = i;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Solve(b.data(), x.data()));
}
BENCHMARK(BM_Solve)->Arg(3)->Arg(100);

void BM_GslLuSolve(benchmark::State& state)
{
    GslInput g(static_cast<int>(state.range(0)));
    int sign = 0;
    for (auto _ : state)
    {
        // The decomposition leaves L and U in place of the matrix; without this copy the second
        // iteration would factorise the factors of the first. The copy is part of the measured
        // time.
        gsl_matrix_memcpy(g.work, g.source);
        gsl_linalg_LU_decomp(g.work, g.permutation, &sign);
        gsl_linalg_LU_solve(g.work, g.permutation, g.rhs, g.vector);
        // The determinant comes from the factors already computed, as the product of U's diagonal
        // times the sign of the permutation, and is timed along with the solve.
        benchmark::DoNotOptimize(gsl_linalg_LU_det(g.work, sign));
    }
}
BENCHMARK(BM_GslLuSolve)->Arg(3)->Arg(100);

void BM_Determinant(benchmark::State& state)
{
    const MathMatrixBase<double> a = Matrix<double>(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Determinant());
}
BENCHMARK(BM_Determinant)->Arg(3)->Arg(100);

void BM_GslLuDet(benchmark::State& state)
{
    GslInput g(static_cast<int>(state.range(0)));
    int sign = 0;
    for (auto _ : state)
    {
        gsl_matrix_memcpy(g.work, g.source);
        gsl_linalg_LU_decomp(g.work, g.permutation, &sign);
        benchmark::DoNotOptimize(gsl_linalg_LU_det(g.work, sign));
    }
}
BENCHMARK(BM_GslLuDet)->Arg(3)->Arg(100);

void BM_Invert(benchmark::State& state)
{
    const MathMatrixBase<float> a = Matrix<float>(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // Inversion works on the object itself, so each iteration starts from a new copy, timed
        // like the gsl_matrix_memcpy of BM_GslLuInvert. This side runs in float, the GSL side in
        // double.
        MathMatrixBase<float> inverse(a);
        benchmark::DoNotOptimize(inverse.Invert());
    }
}
BENCHMARK(BM_Invert)->Arg(3)->Arg(100);

void BM_GslLuInvert(benchmark::State& state)
{
    GslInput g(static_cast<int>(state.range(0)));
    int sign = 0;
    for (auto _ : state)
    {
        gsl_matrix_memcpy(g.work, g.source);
        gsl_linalg_LU_decomp(g.work, g.permutation, &sign);
        benchmark::DoNotOptimize(gsl_linalg_LU_invert(g.work, g.permutation, g.other));
    }
}
BENCHMARK(BM_GslLuInvert)->Arg(3)->Arg(100);

void BM_DenseSVD(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CDenseMatrix a(n, n);
    const std::vector<double> values = RandomValues(n, false);
    std::copy(values.begin(), values.end(), a.Data());
    CDenseMatrix u;
    CDenseMatrix s;
    CDenseMatrix vt;
    for (auto _ : state)
        benchmark::DoNotOptimize(DenseSVD(a, u, s, vt));
}
BENCHMARK(BM_DenseSVD)->Arg(3)->Arg(100);

void BM_SingularValueDecomposition(benchmark::State& state)
{
    const MathMatrixBase<double> a = Matrix<double>(static_cast<int>(state.range(0)));
    MathMatrixBase<double> u;
    MathMatrixBase<double> s;
    MathMatrixBase<double> vt;
    for (auto _ : state)
        benchmark::DoNotOptimize(SingularValueDecomposition(a, u, s, vt));
}
BENCHMARK(BM_SingularValueDecomposition)->Arg(3)->Arg(100);

void BM_GslSvDecomp(benchmark::State& state)
{
    GslInput g(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        gsl_matrix_memcpy(g.work, g.source);
        // U replaces the contents of work, V goes to other (not transposed), and the singular
        // values go to vector.
        benchmark::DoNotOptimize(gsl_linalg_SV_decomp(g.work, g.other, g.vector, g.scratch));
    }
}
BENCHMARK(BM_GslSvDecomp)->Arg(3)->Arg(100);

void BM_InverseSquareRoot(benchmark::State& state)
{
    // A symmetric matrix with so heavy a diagonal has no negative eigenvalues, which a real
    // inverse square root requires.
    const MathMatrixBase<double> a = Matrix<double>(static_cast<int>(state.range(0)), true);
    MathMatrixBase<double> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(InverseSquareRoot(a, out));
}
BENCHMARK(BM_InverseSquareRoot)->Arg(3)->Arg(100);

void BM_ComputeSymmetricEigen(benchmark::State& state)
{
    const MathMatrixBase<double> a = Matrix<double>(static_cast<int>(state.range(0)), true);
    MathMatrixBase<double> values;
    MathMatrixBase<double> vectors;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeSymmetricEigen(a, values, vectors));
}
BENCHMARK(BM_ComputeSymmetricEigen)->Arg(3)->Arg(100);

void BM_GslEigenSymmv(benchmark::State& state)
{
    GslInput g(static_cast<int>(state.range(0)), true);
    for (auto _ : state)
    {
        gsl_matrix_memcpy(g.work, g.source);
        // This call destroys the lower triangle and diagonal of work, hence the copy before it.
        // The eigenvalues come out unordered, with matching eigenvectors in the columns of other.
        benchmark::DoNotOptimize(gsl_eigen_symmv(g.work, g.vector, g.other, g.eigen));
    }
}
BENCHMARK(BM_GslEigenSymmv)->Arg(3)->Arg(100);

} // namespace

int main(int argc, char** argv)
{
    // GSL's default handler aborts the program on an error; with it off, routines return a status
    // code instead.
    gsl_set_error_handler_off();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so a leftover argument, such as a
    // mistyped flag, ends the program with 1 before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
