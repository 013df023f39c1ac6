// Factors and solves a sparse system as a transfer does, then rests for a second and prints the CPU
// seconds the process spent while resting ("idle_cpu_seconds <value>") and how many threads the solve
// started ("threads_started <count>"). Starts as the program does, with
// the passive thread wait set before any library's initialiser runs. With the argument "start" it only
// starts (the OpenMP runtime shows its settings on start when OMP_DISPLAY_ENV asks it to).

#include "platform/PassiveThreadWait.h"
#include "transfer/CholeskyFactor.h"
#include "transfer/SparseMatrix.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

TESSOREL_PASSIVE_THREAD_WAIT;

namespace
{

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The lower triangle of a 3-D grid Laplacian, shifted to be definite: large supernodes.
SparseMatrix GridMatrix(int side)
{
    const int n = side * side * side;
    std::vector<SparseTriplet> entries;
    for (int j = 0; j < n; ++j)
    {
        entries.push_back({j, j, 6.5});
        for (const int step : {1, side, side * side})
            if (j + step < n)
                entries.push_back({j + step, j, -1.0});
    }
    return *SparseFromTriplets(entries, n, n, kSparseSymmetricLower);
}

std::ptrdiff_t ThreadCount()
{
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return std::distance(begin(tasks), end(tasks));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "start")
        return 0;
    const SparseMatrix matrix = GridMatrix(40);
    const std::ptrdiff_t threadsBefore = ThreadCount();
    std::vector<double> rhs(static_cast<std::size_t>(matrix.columns), 1.0), solution(rhs.size());
    if (!CholeskyFactor::FactorAndSolve(matrix, rhs.data(), solution.data()))
        return 1;
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("idle_cpu_seconds %.3f\n", ProcessCpuSeconds() - before);
    std::printf("threads_started %td\n", ThreadCount() - threadsBefore);
    return 0;
}
