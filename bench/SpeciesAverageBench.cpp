// The species average, phase by phase: 10 generated, coloured meshes of about 100,000 triangles with six
// paired landmarks each, stored in a temporary project, weights 0.1, at resolutions 150 and 300. Phases:
// the alignment into the sequence blob, the fields pass (per mesh: its distance field, on the pass's
// threads, then its accumulation in mesh order; then the normalisation and the blob write), the surface pass
// (propagation, filling and polygonizing with its weld, colouring, then the measures against the meshes as
// the species average runs them: openings trimmed, enclosing parts kept, pieces no mesh holds, parts the
// surface lacks, surface no mesh holds; and the blob write), the extraction and the PLY write. Times between
// the passes' log lines give the phases inside them. Also: peak memory and blob sizes. The passes run on one
// thread per core (TESSOREL_BENCH_THREADS sets another count), then again on one thread, whose average must
// be the same bytes, with the same words and lacking parts.
// Yardstick in the same run, on the same aligned meshes: OpenVDB's meshToLevelSet per mesh at the same node
// spacing and band, their weighted sum, and volumeToMesh of the sum (one thread and all threads). The last
// line per resolution is the table: ours on all threads and on one, OpenVDB on one and on all; then ours
// on all threads beside the yardstick on all, and at 300 the growth of both from 150.
// Runs once per resolution (the work is minutes long); figures are printed, not asserted.

#include "bench/SpeciesAverageProject.h"
#include "fields/BlendBlobDriver.h"
#include "fields/CExtremalBlob.h"
#include "fields/FieldsInOrder.h"
#include "fields/MeasureAgainstScans.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "project/CBlobOnDisk.h"
#include "project/CMeshDatabase.h"
#include "project/CMeshList.h"
#include "project/CModelDatabase.h"
#include "toolbox/CPlyFile.h"
#include "blobs/CMeshBlob.h"
#include "platform/Ticks.h"

#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/Composite.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <iostream>
#include <sstream>
#include <streambuf>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int kMeshes = 10;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// A log that stamps every line with the seconds since the previous line.
class CTimedLog : public std::streambuf
{
public:
    std::vector<std::pair<double, std::string>> lines;

protected:
    int overflow(int c) override
    {
        if (c == '\n' || c == '\r')
        {
            if (!m_line.empty())
            {
                lines.emplace_back(Seconds(m_last), m_line);
                m_last = Clock::now();
                m_line.clear();
            }
        }
        else if (c != EOF)
            m_line.push_back(static_cast<char>(c));
        return c;
    }

private:
    std::string m_line;
    Clock::time_point m_last = Clock::now();
};

// The threads of our passes: TESSOREL_BENCH_THREADS when set, else 0 (one per core).
int BenchThreads()
{
    const char* threads = std::getenv("TESSOREL_BENCH_THREADS");
    return threads ? std::atoi(threads) : 0;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The fields pass's per-mesh figures from its log: each mesh's field ("Total time used for calculation", the
// field's own clock; the meshes' fields run side by side on the pass's threads) and the stamped time of the
// lines from the last mesh's weight to the end (its accumulation, the normalisation and the blob write).
void PrintFieldPhases(const CTimedLog& log)
{
    std::printf("  fields pass: per mesh field, seconds on its thread:");
    const std::string total = "Total time used for calculation: ";
    double tail = 0;
    for (const auto& [seconds, line] : log.lines)
    {
        if (line.rfind(total, 0) == 0)
            std::printf(" %.2f", std::atof(line.c_str() + total.size()));
        tail = line.rfind("Mesh weight", 0) == 0 ? 0 : tail + seconds;
    }
    std::printf("\n  last accumulation, normalisation and blob write %.3f s\n", tail);
    std::map<std::string, std::pair<int, double>> phases;
    for (const auto& [seconds, line] : log.lines)
        if (const auto at = line.find(" took "); at != std::string::npos)
        {
            auto& [count, sum] = phases[line.substr(0, at)];
            ++count, sum += std::atof(line.c_str() + at + 6);
        }
        else if (const auto in = line.find(" in "); in != std::string::npos && line.back() == '.')
        {
            const std::string name = line.substr(0, std::min(line.find_first_of("0123456789"), in));
            auto& [count, sum] = phases[name];
            ++count, sum += std::atof(line.c_str() + line.rfind(" in ") + 4);
        }
    for (const auto& [name, figures] : phases)
        std::printf("    %-50s %2d times, %8.3f s in all\n", name.substr(0, 50).c_str(), figures.first,
                    figures.second);
}

// The surface pass's stamped lines that took longer than 10 ms.
void PrintSurfacePhases(const CTimedLog& log)
{
    std::printf("  surface pass, seconds before each log line:\n");
    for (const auto& [seconds, line] : log.lines)
        if (seconds > 0.01)
            std::printf("    %8.3f  %s\n", seconds, line.substr(0, 60).c_str());
}

// The yardstick: level sets of the aligned meshes at the driver's spacing and band, weighted sum, surface.
struct YardstickTimes
{
    double oneThread = 0, allThreads = 0; // level sets with the weighted sum, and volumeToMesh
};

YardstickTimes Yardstick(const std::string& blobPath, int n)
{
    YardstickTimes times;
    openvdb::initialize();
    CMeshBlob blob;
    blob.Open(blobPath);
    std::vector<CMesh> meshes(kMeshes);
    float box[6] = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    for (int i = 0; i < kMeshes; ++i)
    {
        float weight = 0;
        blob.ReadMesh(0, i, meshes[i], weight);
        for (int v = 0; v < meshes[i].GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
            {
                box[2 * k] = std::min(box[2 * k], meshes[i].GetVertex(v)[k]);
                box[2 * k + 1] = std::max(box[2 * k + 1], meshes[i].GetVertex(v)[k]);
            }
    }
    const float bandScale = 0.1f, margin = 2 * bandScale;
    float extent[3];
    for (int k = 0; k < 3; ++k)
    {
        const float pad = margin * (box[2 * k + 1] - box[2 * k]);
        box[2 * k] -= pad, box[2 * k + 1] += pad;
        extent[k] = box[2 * k + 1] - box[2 * k];
    }
    const double h = extent[0] / (n - 1);
    const float band = (extent[0] + extent[1] + extent[2]) * 0.25f * bandScale;
    const float bandVoxels = static_cast<float>(band / h);
    auto transform = openvdb::math::Transform::createLinearTransform(h);
    transform->postTranslate(openvdb::Vec3d(box[0], box[2], box[4]));
    for (const int threads : {1, 0})
    {
        std::unique_ptr<tbb::global_control> limit;
        if (threads == 1)
            limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
        const auto start = Clock::now();
        openvdb::FloatGrid::Ptr sum;
        double levelSets = 0;
        for (const CMesh& mesh : meshes)
        {
            std::vector<openvdb::Vec3s> points;
            std::vector<openvdb::Vec3I> triangles;
            for (int v = 0; v < mesh.GetVertexCount(); ++v)
                points.emplace_back(mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z);
            for (int t = 0; t < mesh.GetTriangleCount(); ++t)
            {
                const TRI& tri = mesh.GetTriangle(t);
                triangles.emplace_back(tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2));
            }
            const auto one = Clock::now();
            auto grid =
                openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, triangles, bandVoxels);
            levelSets += Seconds(one);
            for (auto it = grid->beginValueAll(); it; ++it)
                it.setValue(*it * (1.0f / kMeshes));
            if (!sum)
                sum = grid;
            else
                openvdb::tools::compSum(*sum, *grid);
        }
        const double fieldsAndSum = Seconds(start);
        const auto surfaceStart = Clock::now();
        std::vector<openvdb::Vec3s> points;
        std::vector<openvdb::Vec3I> triangles;
        std::vector<openvdb::Vec4I> quads;
        openvdb::tools::volumeToMesh(*sum, points, triangles, quads, 0.0, 0.0);
        const double surface = Seconds(surfaceStart);
        std::printf("  yardstick (%s): level sets %.3f s, with weighted sum %.3f s, volumeToMesh %.3f s "
                    "(%zu vertices, %zu triangles)\n",
                    threads == 1 ? "one thread" : "all threads", levelSets, fieldsAndSum, surface,
                    points.size(), triangles.size() + 2 * quads.size());
        (threads == 1 ? times.oneThread : times.allThreads) = fieldsAndSum + surface;
    }
    return times;
}

// The average's passes on the given threads (0: one per core), with their logs, as the species average runs
// them: the surface pass also says what it left out and measures the parts the surface lacks.
struct PassTimes
{
    double fields = 0, surface = 0;
    double fieldsCpu = 0, surfaceCpu = 0; // the process's CPU seconds in each pass, on all its threads
    int pass1 = -1, pass2 = -1;
    std::string words; // what the surface pass left out, and the parts it lacks, one line each
};

std::string LackingWords(const std::vector<CLackingPart>& lacking)
{
    std::ostringstream words;
    for (const CLackingPart& part : lacking)
        words << part.mesh << " " << part.triangles << " " << part.voxels << " " << part.where.x << " "
              << part.where.y << " " << part.where.z << " " << part.closed << part.solid << " "
              << part.thickness << "\n";
    return words.str();
}

PassTimes RunPasses(int n, const std::string& blobPath, int threads, std::ostream* fieldLog,
                    std::ostream* surfaceLog)
{
    PassTimes times;
    auto start = Clock::now();
    double cpu = Platform::ProcessCpuSeconds();
    times.pass1 = ProcessBlobFile(n, 0.1f, blobPath, fieldLog, nullptr, nullptr, nullptr, nullptr, threads);
    times.fields = Seconds(start);
    times.fieldsCpu = Platform::ProcessCpuSeconds() - cpu;
    start = Clock::now();
    cpu = Platform::ProcessCpuSeconds();
    std::string leftOut;
    std::vector<CLackingPart> lacking;
    times.pass2 = ProcessBlobFile(n, 0.1f, BlendOutputPath(blobPath, "e."), surfaceLog, nullptr, nullptr,
                                  nullptr, &leftOut, threads, &lacking);
    times.surface = Seconds(start);
    times.surfaceCpu = Platform::ProcessCpuSeconds() - cpu;
    times.words = leftOut + "\n" + LackingWords(lacking);
    return times;
}

// The whole run at 150, kept for the growth to 300: ours on all threads, the yardstick on one.
struct Growth
{
    double ours = 0, yardstickOne = 0;
};
Growth g_at150;

void SpeciesAverage(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    RegisterExtremalBlobTypes();
    // The process id keeps runs from other checkouts out of this run's folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tessorel-species-bench-" + std::to_string(getpid()) + "-" + std::to_string(n));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string project = SpeciesAverageProject::Make(folder, kMeshes);
    for (auto _ : state)
    {
        CModelDatabase database;
        database.Open(project);
        CMeshBlend::CMeshList list;
        for (int k = 0; k < kMeshes; ++k)
            list.Add(CMeshBlend::CMeshDatabase::Create(database.FindItem("m" + std::to_string(k), 0, false),
                                                       &database));
        const std::vector<float> weights(kMeshes, 1.0f / kMeshes);
        const std::string blobPath = (folder / "average.blob").string();
        std::filesystem::remove(blobPath);
        std::filesystem::remove(BlendOutputPath(blobPath, "b.e."));
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("e.", 0) == 0)
                std::filesystem::remove(entry.path());
        std::printf("resolution %d\n", n);

        auto start = Clock::now();
        auto blob = CMeshBlend::CBlobOnDisk::Create(folder.string() + "/", "average.blob");
        CAlignmentOptions options;
        options.report = [](const std::string& text) { std::printf("  message: %s\n", text.c_str()); };
        const bool aligned = LoadMeshesForSpeciesAverage(list, weights, weights, 1, CProgressManager(), *blob,
                                                         false, false, options);
        const double alignment = Seconds(start);

        CTimedLog fieldLog;
        std::ostream fieldStream(&fieldLog);
        CTimedLog surfaceLog;
        std::ostream surfaceStream(&surfaceLog);
        const int threads = BenchThreads();
        const PassTimes passes = RunPasses(n, blobPath, threads, &fieldStream, &surfaceStream);
        const double fields = passes.fields, surface = passes.surface;
        const int pass1 = passes.pass1, pass2 = passes.pass2;
        start = Clock::now();
        std::vector<CMesh> meshes;
        const int extracted = ExtractBlobMeshes(0, BlendOutputPath(blobPath, "b.e."), meshes);
        const double extraction = Seconds(start);
        start = Clock::now();
        std::string error;
        const bool written = meshes.size() == 1 && CPlyFile().Save((folder / "bench average.ply").string(),
                                                                   meshes[0], CProgressManager(), error);
        const double ply = Seconds(start);

        std::printf("  alignment %.3f s (%s), fields pass %.3f s (%d), surface pass %.3f s (%d), extraction "
                    "%.3f s (%d, %zu meshes), PLY write %.3f s (%s)\n",
                    alignment, aligned ? "ok" : "failed", fields, pass1, surface, pass2, extraction,
                    extracted, meshes.size(), ply, written ? "ok" : "failed");
        if (meshes.size() == 1)
            std::printf("  average: %d vertices, %d triangles\n", meshes[0].GetVertexCount(),
                        meshes[0].GetTriangleCount());
        std::printf("  CPU seconds: fields pass %.3f, surface pass %.3f\n", passes.fieldsCpu, passes.surfaceCpu);
        PrintFieldPhases(fieldLog);
        PrintSurfacePhases(surfaceLog);
        std::printf("  peak memory so far %ld MB\n  files:\n", PeakMegabytes());
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::printf("    %12ju  %s\n", static_cast<std::uintmax_t>(entry.file_size()),
                        entry.path().filename().string().c_str());
        state.counters["fields_s"] = fields;
        state.counters["surface_s"] = surface;
        state.counters["threads"] = threads;
        // The same passes on one thread, from the same aligned meshes (the outputs made anew).
        const std::string averageBytes = FileBytes(BlendOutputPath(blobPath, "b.e."));
        std::filesystem::remove(BlendOutputPath(blobPath, "b.e."));
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find("e.average.blob") != std::string::npos)
                std::filesystem::remove(entry.path());
        CTimedLog singleSurfaceLog;
        std::ostream singleSurfaceStream(&singleSurfaceLog);
        const PassTimes single = RunPasses(n, blobPath, 1, nullptr, &singleSurfaceStream);
        std::printf("  one thread: fields pass %.3f s (%d), surface pass %.3f s (%d); the same average bytes as "
                    "on %d threads: %s; the same words and lacking parts: %s\n",
                    single.fields, single.pass1, single.surface, single.pass2, ResolveThreadCount(threads),
                    FileBytes(BlendOutputPath(blobPath, "b.e.")) == averageBytes ? "yes" : "NO",
                    single.words == passes.words ? "yes" : "NO");
        std::printf("  one thread's CPU seconds: fields pass %.3f, surface pass %.3f\n", single.fieldsCpu,
                    single.surfaceCpu);
        std::printf("  one thread's");
        PrintSurfacePhases(singleSurfaceLog);
        const YardstickTimes yardstick = Yardstick(blobPath, n);
        std::printf("  | resolution | ours, %d threads: fields pass + surface pass | ours, one thread | "
                    "OpenVDB, one thread | OpenVDB, all threads |\n"
                    "  | %d | %.2f + %.2f = %.2f s | %.2f + %.2f = %.2f s | %.2f s | %.2f s |\n",
                    ResolveThreadCount(threads), n, fields, surface, fields + surface, single.fields,
                    single.surface, single.fields + single.surface, yardstick.oneThread, yardstick.allThreads);
        std::printf("  ours on all threads against the yardstick on all: %.2f x\n",
                    (fields + surface) / yardstick.allThreads);
        if (n == 150)
            g_at150 = {fields + surface, yardstick.oneThread};
        else if (g_at150.ours > 0)
            std::printf("  growth from 150 to %d: ours on all threads %.2f x, the yardstick on one thread "
                        "%.2f x\n",
                        n, (fields + surface) / g_at150.ours, yardstick.oneThread / g_at150.yardstickOne);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(SpeciesAverage)->Arg(150)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
