// Runs a benchmark program on both BLAS libraries in one run: first on the one it links (OpenBLAS,
// serial), then again as a child process of itself with the reference BLAS, the reference LAPACK and
// GSL's CBLAS preloaded. LD_PRELOAD puts them before every library the program links, so they serve
// every BLAS, LAPACK and CBLAS call of the child (GSL's and CHOLMOD's alike); each run prints which
// library serves them. Results that both runs save with SaveResult are compared at the end: the largest
// difference, absolute and relative to the largest reference value. The machine's load is printed before
// and after. Use BlasComparison::Main as the program's main.
#pragma once

#include "platform/PassiveThreadWait.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The benchmark starts as the program does: the sparse solver's idle threads sleep instead of spinning.
TESSOREL_PASSIVE_THREAD_WAIT;

namespace BlasComparison
{

inline bool IsReferenceRun()
{
    return std::getenv("TESSOREL_BENCH_REFERENCE_BLAS") != nullptr;
}

// The file of the loaded object that defines symbol, "none" when none does.
inline std::string DefiningFile(const char* symbol)
{
    void* address = dlsym(RTLD_DEFAULT, symbol);
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return "none";
    return info.dli_fname;
}

inline void PrintLibraries()
{
    std::printf("%s run: cblas_dgemm from %s; dgemm_ from %s; dpotrf_ from %s\n",
                IsReferenceRun() ? "Reference BLAS" : "Linked BLAS", DefiningFile("cblas_dgemm").c_str(),
                DefiningFile("dgemm_").c_str(), DefiningFile("dpotrf_").c_str());
}

inline void PrintLoad(const char* when)
{
    std::ifstream file("/proc/loadavg");
    std::string load;
    std::getline(file, load);
    std::printf("Load %s (1, 5, 15 min averages, of %u cores): %s\n", when,
                std::thread::hardware_concurrency(), load.c_str());
}

// CPU seconds of this process so far, all its threads together: less affected by a loaded machine than the
// real time.
inline void PrintProcessCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    std::printf("%s run: %.2f CPU seconds, all threads\n",
                IsReferenceRun() ? "Reference BLAS" : "Linked BLAS", seconds);
}

inline std::filesystem::path ResultFile(const std::string& name, bool reference)
{
    const char* folder = std::getenv("TESSOREL_BENCH_RESULTS");
    if (folder == nullptr)
        return {};
    return std::filesystem::path(folder) / (name + (reference ? ".reference" : ".ours"));
}

// Keeps values as this run's result called name (the last save of a name counts).
inline void SaveResult(const std::string& name, const std::vector<double>& values)
{
    const std::filesystem::path path = ResultFile(name, IsReferenceRun());
    if (path.empty())
        return;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(double)));
}

inline std::vector<double> LoadResult(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<double> values(std::filesystem::file_size(path) / sizeof(double));
    file.read(reinterpret_cast<char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(double)));
    return values;
}

inline void CompareResults(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> ours;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".ours")
            ours.push_back(entry.path());
    std::sort(ours.begin(), ours.end());
    for (const std::filesystem::path& path : ours)
    {
        std::filesystem::path other = path;
        other.replace_extension(".reference");
        const std::string name = path.stem().string();
        if (!std::filesystem::exists(other))
        {
            std::printf("Result %s: no reference result\n", name.c_str());
            continue;
        }
        const std::vector<double> a = LoadResult(path), b = LoadResult(other);
        if (a.size() != b.size())
        {
            std::printf("Result %s: %zu values against %zu\n", name.c_str(), a.size(), b.size());
            continue;
        }
        double largest = 0, difference = 0;
        std::size_t unequal = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            largest = std::max(largest, std::fabs(b[i]));
            difference = std::max(difference, std::fabs(a[i] - b[i]));
            unequal += a[i] != b[i] ? 1 : 0;
        }
        std::printf("Result %s: %zu values, %zu differ; largest difference %.3g, relative to the largest "
                    "reference value %.3g\n",
                    name.c_str(), a.size(), unequal, difference,
                    largest > 0 ? difference / largest : difference);
    }
}

// Runs the registered benchmarks on the linked BLAS, then (unless this is the reference run itself)
// reruns the program with the same arguments on the reference BLAS and compares the saved results.
inline int Main(int argc, char** argv, const char* referenceLibraries)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    PrintLoad("at start");
    PrintLibraries();
    std::filesystem::path folder;
    if (!IsReferenceRun())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessorel-blas-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return 1;
        folder = pattern;
        setenv("TESSOREL_BENCH_RESULTS", folder.c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintProcessCpu();
    if (IsReferenceRun())
        return 0;

    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
    {
        setenv("TESSOREL_BENCH_REFERENCE_BLAS", "1", 1);
        setenv("LD_PRELOAD", referenceLibraries, 1);
        std::vector<char*> childArguments;
        for (const std::string& argument : arguments)
            childArguments.push_back(const_cast<char*>(argument.c_str()));
        childArguments.push_back(nullptr);
        execv("/proc/self/exe", childArguments.data());
        std::perror("reference run");
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("\n");
    CompareResults(folder);
    PrintLoad("at end");
    std::filesystem::remove_all(folder);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

} // namespace BlasComparison
