// The dense and sparse solvers run on OpenBLAS, built to be called by several threads at once and kept to
// the calling thread: the program's BLAS, LAPACK and CBLAS symbols come from that one library, and solves
// run side by side on several threads give the same bits as the same solves run one after another.

#include "transfer/CholeskyFactor.h"
#include "transfer/SparseMatrix.h"

#include "toolbox/CSimplePointSet.h"
#include "toolbox/CThinPlateSpline.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The file of the loaded object that defines symbol for the program, empty when none does.
std::string DefiningFile(const char* symbol)
{
    void* address = dlsym(RTLD_DEFAULT, symbol);
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

TEST(ConcurrentBlasTest, SolversResolveToOpenBlasOnCallingThread)
{
    // GSL's CBLAS calls, CHOLMOD's BLAS calls and its LAPACK Cholesky.
    const std::string cblas = DefiningFile("cblas_dgemm");
    EXPECT_NE(cblas.find("openblas-pthread"), std::string::npos) << cblas;
    EXPECT_EQ(DefiningFile("dgemm_"), cblas);
    EXPECT_EQ(DefiningFile("dsyrk_"), cblas);
    EXPECT_EQ(DefiningFile("dpotrf_"), cblas);
    using Query = int (*)();
    const auto threads = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads(), 1);
}

// The lower triangle of the 2-D grid Laplacian of side x side nodes plus shift times the identity, shifted
// by seed so that each thread solves its own matrix. Its supernodes are large enough for level-3 BLAS.
SparseMatrix GridMatrix(int side, double shift)
{
    const int n = side * side;
    SparseColumnMaps columns(n);
    for (int j = 0; j < n; ++j)
    {
        const int x = j % side, y = j / side;
        columns[j][j] = 4.0 + shift;
        if (x + 1 < side)
            columns[j][j + 1] = -1.0;
        if (y + 1 < side)
            columns[j][j + side] = -1.0;
    }
    return *SparseFromColumnMaps(columns, n, kSparseSymmetricLower);
}

SparseMatrix TaskMatrix(int task)
{
    return GridMatrix(70, 0.01 * (task + 1));
}

// The numeric factorisation (where the BLAS and LAPACK calls are) and two solves of the task's matrix,
// analysed beforehand: the fill-reducing ordering is left out, as concurrent orderings may differ.
std::vector<double> SparseSolve(int task, CholeskyFactor& factor)
{
    const SparseMatrix matrix = TaskMatrix(task);
    std::vector<double> rhs(2 * matrix.columns), solution(rhs.size());
    for (std::size_t i = 0; i < rhs.size(); ++i)
        rhs[i] = std::sin(0.37 * static_cast<double>(i) + task);
    if (!factor.Factorise(matrix) || !factor.Solve(rhs.data(), 2, solution.data()))
        return {};
    return solution;
}

// A 3-D spline fit of 400 random landmarks (LU of a dense 404 x 404 system), evaluated at its landmarks.
std::vector<double> DenseSolve(int task)
{
    std::mt19937 random(static_cast<unsigned>(task + 1));
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    CSimplePointSet source, target;
    for (int i = 0; i < 400; ++i)
    {
        const Toolbox::CPoint<float> p(coordinate(random), coordinate(random), coordinate(random));
        source.AddPoint(p, false, 0);
        target.AddPoint(Toolbox::CPoint<float>(p.x + 0.2f * p.y * p.y, p.y, p.z + 0.1f * p.x), false, 0);
    }
    CThinPlateSpline spline;
    if (!spline.Compute(source, target))
        return {};
    CSimplePointSet warped;
    spline.Transform(source, warped);
    std::vector<double> values;
    for (int i = 0; i < warped.GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            values.push_back((*warped.GetPoint(i))[k]);
    return values;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(ConcurrentBlasTest, ConcurrentSolvesEqualOneThreadBitForBit)
{
    constexpr int kTasks = 8;
    std::vector<std::vector<double>> sparseAlone(kTasks), denseAlone(kTasks);
    std::vector<CholeskyFactor> factors(kTasks);
    for (int t = 0; t < kTasks; ++t)
    {
        ASSERT_TRUE(factors[t].Analyse(TaskMatrix(t)));
        sparseAlone[t] = SparseSolve(t, factors[t]);
        denseAlone[t] = DenseSolve(t);
        ASSERT_FALSE(sparseAlone[t].empty());
        ASSERT_FALSE(denseAlone[t].empty());
    }
    // Every thread runs both kinds of solve three times, so that sparse and dense calls overlap.
    std::vector<std::vector<std::vector<double>>> sparseTogether(kTasks), denseTogether(kTasks);
    std::vector<std::thread> threads;
    for (int t = 0; t < kTasks; ++t)
        threads.emplace_back(
            [t, &factors, &sparseTogether, &denseTogether]
            {
                for (int round = 0; round < 3; ++round)
                {
                    sparseTogether[t].push_back(SparseSolve(t, factors[t]));
                    denseTogether[t].push_back(DenseSolve(t));
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kTasks; ++t)
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE("task " + std::to_string(t) + ", round " + std::to_string(round));
            EXPECT_TRUE(SameBits(sparseTogether[t][round], sparseAlone[t]));
            EXPECT_TRUE(SameBits(denseTogether[t][round], denseAlone[t]));
        }
}

} // namespace
