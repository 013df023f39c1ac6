#include "fields/BlendBlobDriver.h"

#include "fields/BlendAccumulators.h"
#include "fields/BuildColoredMesh.h"
#include "fields/CExtremalBlob.h"
#include "fields/FarScans.h"
#include "fields/FieldMemory.h"
#include "fields/FieldsInOrder.h"
#include "fields/LooseTriangles.h"
#include "fields/MeasureAgainstScans.h"
#include "fields/PropagationSurface.h"
#include "fields/SparseDistanceField.h"
#include "fields/StepScans.h"
#include "fields/SurfaceWords.h"
#include "toolbox/ExtractEnclosingComponent.h"
#include "toolbox/CProgressPoll.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/SurfaceColor.h"
#include "blobs/CMeshBlob.h"
#include "platform/MachineResources.h"
#include "platform/Ticks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>

namespace
{
constexpr int kMinResolution = 2;
constexpr int kMaxResolution = 2048;
// The meshes' fields computed at a time in a step (BlendStep), memory allowing.
constexpr int kFieldsRunning = 2;

// The part of the meshes' box's extent the fields pass pads it by at each end, for the band bandScale.
float BandMargin(float bandScale)
{
    return 2 * bandScale;
}

// Extra info of a step: landmarks, centroid, scale and frame, carried from each pass's input to its output.
struct StepInfo
{
    CSimplePointSet points;
    std::array<float, 3> centroid{};
    float scale = 0;
    std::array<int, 4> frame{};

    bool Read(CBlobBase& blob, int step)
    {
        CMeshBlob::CMeshExtraInfo info(CMeshBlob::CMeshExtraInfo::CData{&points, &centroid, &scale, &frame});
        return blob.ReadExtraInfo(step, info);
    }
    bool Write(CBlobBase& blob, int step) const
    {
        CMeshBlob::CMeshExtraInfo info(
            CMeshBlob::CMeshExtraInfo::CConstData{&points, centroid, scale, frame});
        return blob.WriteExtraInfo(step, info);
    }
};

void Say(std::ostream* log, const std::string& text)
{
    if (log)
        *log << text;
}

// Says the reason of a failure to log (with a line end) and keeps it in failure (when given; the first
// reason stays). False.
bool Fail(std::ostream* log, std::string* failure, const std::string& reason)
{
    Say(log, reason + "\n");
    if (failure && failure->empty())
        *failure = reason;
    return false;
}

// A blob that cannot be opened: the log gets "Failed to open: <path>", failure the opening's own reason
// (a missing file, a header cut short, counts or part files that do not fit), which tells the user more.
void FailOpening(std::ostream* log, std::string* failure, const std::string& path, const std::string& why)
{
    if (failure && failure->empty())
        *failure = why;
    Fail(log, failure, "Failed to open: " + path);
}

void ListToDo(const CBlobBase::MissingList& missing, std::ostream* log)
{
    if (!log)
        return;
    *log << "Need to do:\r\n";
    for (const auto& [step, item] : missing)
        *log << "Step: " << step << "   Item: " << item << "\n";
    if (missing.empty())
        *log << "none.";
    *log << "\n";
    log->flush();
}

void Banner(int step, int steps, std::ostream* log)
{
    if (!log)
        return;
    const std::string stars(67, '*');
    *log << stars << "\n";
    if (steps > 1)
        *log << "***** Starting iteration " << step << "    " << step * 100 / (steps - 1) << "%\n";
    *log << stars << "\n";
}

// The loose triangles apart from a mesh's surface that its box leaves out: the mesh, and their place.
using LooseApart = std::vector<std::pair<int, CPiecePlace>>;

// The vertices the box takes of a mesh whose closed surface (closed: its corners, ClosedBeneathStrays)
// carries loose triangles: the closed surface's and those of every loose triangle joined to it through
// shared corners (a crest, a spine, a flap of the scan, however far it reaches). Loose triangles apart from
// it are left out; apart lists them.
std::vector<bool> JoinedToTheSurface(const std::vector<int>& triangles, const std::vector<int>& closed,
                                     std::size_t vertexCount, std::vector<int>& apart)
{
    std::vector<bool> joined(vertexCount, false);
    for (const int v : closed)
        joined[static_cast<std::size_t>(v)] = true;
    // Each vertex's triangles, then a flood from the closed surface's corners through them.
    std::vector<std::vector<int>> around(vertexCount);
    for (std::size_t t = 0; t < triangles.size() / 3; ++t)
        for (int k = 0; k < 3; ++k)
            around[static_cast<std::size_t>(triangles[3 * t + k])].push_back(static_cast<int>(t));
    std::vector<int> front(closed.begin(), closed.end());
    std::vector<bool> reached(triangles.size() / 3, false);
    while (!front.empty())
    {
        const int v = front.back();
        front.pop_back();
        for (const int t : around[static_cast<std::size_t>(v)])
        {
            if (reached[static_cast<std::size_t>(t)])
                continue;
            reached[static_cast<std::size_t>(t)] = true;
            for (int k = 0; k < 3; ++k)
            {
                const auto c = static_cast<std::size_t>(triangles[3 * static_cast<std::size_t>(t) + k]);
                if (!joined[c])
                    joined[c] = true, front.push_back(static_cast<int>(c));
            }
        }
    }
    apart.clear();
    for (std::size_t t = 0; t < reached.size(); ++t)
        if (!reached[t])
            apart.push_back(static_cast<int>(t));
    return joined;
}

// Widens box (xmin, xmax, ymin, ymax, zmin, zmax; started by the first vertex when any is false) to the
// mesh's vertices. A closed surface carrying a few loose triangles widens it to that surface and what hangs
// from it (JoinedToTheSurface): strays apart from a scan, far off it, would otherwise stretch the lattice
// over empty space and coarsen the average; no surface is cut from them (the surface pass leaves pieces
// outside the shape out). Says so to log, and keeps their place in loose (for the user's words).
void WidenBox(const CMesh& mesh, int i, float box[6], bool& any, std::ostream* log, LooseApart& loose)
{
    std::vector<float> vertices(static_cast<std::size_t>(mesh.GetVertexCount()) * 3);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            vertices[3 * static_cast<std::size_t>(v) + k] = mesh.GetVertex(v)[k];
    std::vector<int> triangles(static_cast<std::size_t>(mesh.GetTriangleCount()) * 3);
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            triangles[3 * static_cast<std::size_t>(t) + k] = mesh.GetTriangle(t).GetVertex(k);
    // A corner out of range is refused with the mesh's field; the box then takes every vertex.
    const bool inRange = std::all_of(triangles.begin(), triangles.end(),
                                     [&](int v) { return v >= 0 && v < mesh.GetVertexCount(); });
    const std::vector<int> closed = inRange ? ClosedBeneathStrays(vertices, triangles) : std::vector<int>();
    const bool strays = !closed.empty() && closed.size() < triangles.size();
    std::vector<int> apart;
    const std::vector<bool> inBox =
        strays ? JoinedToTheSurface(triangles, closed, static_cast<std::size_t>(mesh.GetVertexCount()), apart)
               : std::vector<bool>(static_cast<std::size_t>(mesh.GetVertexCount()), true);
    if (!apart.empty())
    {
        Say(log, "Mesh " + std::to_string(i + 1) + ": its " + std::to_string(apart.size()) +
                     " loose triangles apart from its surface are left out of the lattice's box.\n");
        loose.emplace_back(i, PlaceOfPiece(mesh, apart));
    }
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        if (!inBox[static_cast<std::size_t>(v)])
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const float c = vertices[3 * static_cast<std::size_t>(v) + k];
            box[2 * k] = any ? std::min(box[2 * k], c) : c;
            box[2 * k + 1] = any ? std::max(box[2 * k + 1], c) : c;
        }
        any = true; // the first vertex starts the box, every later one widens it
    }
}

// The union of the boxes of the step's meshes (xmin, xmax, ymin, ymax, zmin, zmax; see WidenBox), and
// whether any of them is coloured. False when a mesh cannot be read or the step has no vertex, or when
// goOn, asked before every mesh after the first (each takes a while to read and look at), answers false.
bool StepBox(CMeshBlob& input, int step, float box[6], bool& anyColored, std::ostream* log,
             std::string* failure, LooseApart& loose, const std::function<bool()>& goOn)
{
    bool any = false;
    anyColored = false;
    for (int i = 0; i < input.GetItemCount(); ++i)
    {
        if (i > 0 && !goOn())
            return false;
        CMesh mesh;
        float weight = 0;
        if (!input.ReadMesh(step, i, mesh, weight))
            return Fail(log, failure,
                        "Mesh " + std::to_string(i + 1) + " of step " + std::to_string(step) +
                            " could not be read from " + input.GetFileName() + ".");
        anyColored = anyColored || (mesh.IsColored() && mesh.GetColorSetCount() > 0);
        WidenBox(mesh, i, box, any, log, loose);
    }
    return any || Fail(log, failure, "The meshes of step " + std::to_string(step) + " have no vertex.");
}

// The lattice over padded extents: n nodes along x, y and z in proportion, at least 1. The counts are
// worked out in double and bounded before they become integers, so that a flat or needle-like step cannot
// overflow them (the field then clamps and says so). False when the x extent is not positive or an extent
// is not finite.
bool LatticeSize(int n, const float extent[3], int size[3])
{
    if (!(extent[0] > 0) || !std::isfinite(extent[0]) || !std::isfinite(extent[1]) ||
        !std::isfinite(extent[2]))
        return false;
    // Far above any lattice a field accepts, far below the largest int.
    constexpr double kLargestCount = 1e9;
    size[0] = n;
    for (int k = 1; k < 3; ++k)
    {
        const double count = static_cast<double>(n) * extent[k] / extent[0] + 0.5;
        size[k] = static_cast<int>(std::clamp(count, 1.0, kLargestCount));
    }
    return true;
}

// A mesh without colours among coloured ones takes the colour it is drawn in, so that it adds that colour
// to the blend, not none (which the blend's colour sums would read as black where it alone reaches).
void PaintUncolored(CMesh& mesh)
{
    mesh.SetColorSets({CMesh::ColorSet(static_cast<std::size_t>(mesh.GetVertexCount()), kSurfaceColor)},
                      {"default"});
}

// One mesh's field as the fields pass computes it, with what it says.
struct MeshField
{
    std::unique_ptr<SparseDistanceField> field;
    std::ostringstream log;
    float weight = 0;
    bool colored = false;
    std::string failure; // why the mesh or its field failed; empty when it did not, or was stopped
    bool logged = false; // whether log went to the pass's log
};

// Reads mesh i of the step and computes its blend fields into slot. False, with slot.failure (empty when
// progress asked to stop), when the mesh cannot be read or its field fails.
bool ComputeMeshField(CMeshBlob& input, std::mutex& reading, int step, int i, const float box[6],
                      const int size[3], float maximumDistance, bool anyColored, MeshField& slot,
                      bool logging, CProgressPoll& poll, int fieldThreads)
{
    std::ostream* log = logging ? &slot.log : nullptr;
    Say(log, "\n-------------------------------\nCALCULATING FIELDS FOR MESH #" + std::to_string(i) +
                 "\n-------------------------------\n");
    CMesh mesh;
    bool read = false;
    {
        std::lock_guard<std::mutex> lock(reading); // the blob is one file
        read = input.ReadMesh(step, i, mesh, slot.weight);
    }
    if (!read)
    {
        slot.failure = "Mesh " + std::to_string(i + 1) + " of step " + std::to_string(step) +
                       " could not be read from " + input.GetFileName() + ".";
        return false;
    }
    if (anyColored && !(mesh.IsColored() && mesh.GetColorSetCount() > 0))
        PaintUncolored(mesh);
    slot.colored = mesh.IsColored();
    slot.field = std::make_unique<SparseDistanceField>();
    SparseDistanceField& field = *slot.field;
    field.SetLog(log);
    field.SetPoll(&poll);
    field.SetThreadCount(fieldThreads);
    if (!field.ComputeForBlending(mesh, box, size, maximumDistance, maximumDistance / 5))
    {
        const std::string lattice = " (lattice " + std::to_string(size[0]) + " x " + std::to_string(size[1]) +
                                    " x " + std::to_string(size[2]) + ")";
        // Out of memory is said as such even when the run was stopped meanwhile (by another field's failure).
        if (field.RanOutOfMemory())
            slot.failure = "Out of memory while computing the distance field of mesh " +
                           std::to_string(i + 1) + lattice + ": a lower resolution needs less.";
        else if (!poll.IsStopped())
            slot.failure =
                "The distance field of mesh " + std::to_string(i + 1) + lattice + ": " + field.GetError();
        return false;
    }
    field.SetPoll(nullptr);
    field.SetLog(nullptr);
    return true;
}

// Counts every mesh of the step at the nodes other meshes reached beyond its band (AddFarScans), each with
// its weight, and says to log how many nodes took a mesh's distance from beyond its band. False when the
// poll asked to stop.
bool CountFarScans(CBlendAccumulators& sums, const std::vector<MeshField>& slots,
                   const std::vector<std::unique_ptr<CFarScan>>& far, float band, std::ostream* log,
                   CProgressPoll& poll, int threads)
{
    std::vector<const CFarScan*> scans;
    std::vector<float> weights;
    for (std::size_t i = 0; i < far.size(); ++i)
        scans.push_back(far[i].get()), weights.push_back(slots[i].weight);
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = Platform::ProcessCpuSeconds();
    const long long added = AddFarScans(sums, scans, weights, band, &poll, threads);
    if (added < 0)
        return false;
    if (added > 0)
        Say(log, "Counted the meshes beyond their bands at " + std::to_string(added) + " nodes in " +
                     std::to_string(
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()) +
                     " s (" + std::to_string(Platform::ProcessCpuSeconds() - startCpu) + " CPU s).\n");
    return true;
}

// Blends the fields of one step's meshes into sums. The meshes' fields are computed on up to threadCount
// threads (0: one per core), and added to the sums in the order of the meshes, so that the sums do not
// depend on the thread count. False when a mesh or its field fails, or progress asked to stop.
bool BlendStep(CMeshBlob& input, int step, int n, float margin, float bandScale, CBlendAccumulators& sums,
               int& done, int total, std::ostream* log, const CProgressManager* progress,
               std::string* clampNotice, std::string* failure, std::string* leftOut, int threadCount,
               const CPlaceInFrame& place)
{
    float box[6];
    bool anyColored = false;
    LooseApart loose;
    const auto boxStart = std::chrono::steady_clock::now();
    if (!StepBox(input, step, box, anyColored, log, failure, loose,
                 [&] { return !progress || progress->SetProgress(done, total); }))
        return false;
    Say(log, "The meshes' box took " +
                 std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - boxStart).count()) +
                 " seconds.\n");
    float extent[3];
    for (int k = 0; k < 3; ++k)
    {
        const float pad = margin * (box[2 * k + 1] - box[2 * k]);
        box[2 * k] -= pad, box[2 * k + 1] += pad;
        extent[k] = box[2 * k + 1] - box[2 * k];
    }
    int size[3] = {n, 1, 1};
    if (!LatticeSize(n, extent, size))
    {
        return Fail(log, failure,
                    "The meshes of step " + std::to_string(step) +
                        " have no usable extent: no lattice fits them.");
    }
    for (const auto& [i, piece] : loose)
        if (leftOut)
            *leftOut +=
                (leftOut->empty() ? "" : "\r\n") + std::string("Mesh ") + std::to_string(i + 1) + ": its " +
                std::to_string(piece.triangles) + " loose triangles apart from its surface, " +
                DescribePlace(piece, extent[0] / static_cast<float>(std::max(1, size[0] - 1)), place) +
                ", are left out of the lattice's box.";
    const float maximumDistance = (extent[0] + extent[1] + extent[2]) * 0.25f * bandScale;
    const int count = input.GetItemCount();
    std::vector<MeshField> slots(static_cast<std::size_t>(count));
    std::vector<std::unique_ptr<CFarScan>> far(static_cast<std::size_t>(count));
    std::mutex reading;
    float totalWeight = 0;
    const int base = done;
    bool outOfMemory = false;
    // Asked all along each mesh's field (first after its first triangle) and its accumulation; the bar
    // shows the meshes added.
    // A field gets the threads left over by the fields that run beside it, so that the last field of a step
    // (and a step of one mesh) still keeps every thread busy.
    const int threads = ResolveThreadCount(threadCount);
    // No more fields at once than the memory left holds, so that a large lattice on many cores slows down
    // rather than exhausting the machine.
    const int atOnce = FieldsAtOnce(threads, count, size, Platform::MemoryFreeForWork());
    if (atOnce < std::min(threads, count))
        Say(log, "Memory left for " + std::to_string(atOnce) + " field(s) of about " +
                     std::to_string(EstimateFieldBytes(size) >> 20) +
                     " MB at once: fewer fields than threads.\n");
    // Two fields at a time, each on half the threads, while the mesh before them is added: a field's phases
    // run on its threads, but scale less than the fields side by side; the accumulation is on the calling
    // thread. Measured at 300 against eight one-thread fields: less time and CPU, and under half the memory.
    // Memory for fewer fields (FieldsAtOnce) runs fewer, and the addition then waits for them.
    const int running = std::min(kFieldsRunning, atOnce);
    const int window = std::min(running + 1, atOnce);
    const auto compute = [&](int i, const CProgressManager& shared)
    {
        CProgressPoll poll(&shared, base, total);
        const int fieldThreads = std::max(1, threads / std::min(running, count - i));
        MeshField& slot = slots[static_cast<std::size_t>(i)];
        if (!ComputeMeshField(input, reading, step, i, box, size, maximumDistance, anyColored, slot,
                              log != nullptr, poll, fieldThreads))
            return false;
        // Kept for the nodes other meshes reach beyond this one's band (AddFarScans); made beside the other
        // fields, not in turn.
        try
        {
            const auto keepStart = std::chrono::steady_clock::now();
            if (!slot.field->GetBlendGeometry().triangles.empty())
                far[static_cast<std::size_t>(i)] = std::make_unique<CFarScan>(*slot.field, fieldThreads);
            slot.log << "Kept the scan for beyond its band in "
                     << std::chrono::duration<double>(std::chrono::steady_clock::now() - keepStart).count()
                     << " seconds.\n";
        }
        catch (const std::bad_alloc&)
        {
            slot.failure = "Out of memory while keeping mesh " + std::to_string(i + 1) + " for the blend.";
            return false;
        }
        return true;
    };
    const auto take = [&](int i, const CProgressManager& shared)
    {
        MeshField& slot = slots[static_cast<std::size_t>(i)];
        if (log)
            *log << slot.log.str();
        slot.logged = true;
        SparseDistanceField& field = *slot.field;
        if (clampNotice && clampNotice->empty())
            *clampNotice = field.GetClampNotice();
        if (log)
            *log << "Mesh weight: " << slot.weight << "\n";
        CProgressPoll poll(&shared, base, total);
        const auto addStart = std::chrono::steady_clock::now();
        const bool added = AccumulateBlendField(sums, field, slot.weight, !slot.colored, log, &poll, threads);
        if (log)
            *log << "Accumulated mesh " << i << " in "
                 << std::chrono::duration<double>(std::chrono::steady_clock::now() - addStart).count()
                 << " seconds.\n";
        slot.field.reset();
        if (!added)
        {
            outOfMemory = !poll.IsStopped();
            return false;
        }
        totalWeight += slot.weight;
        ++done;
        return true;
    };
    if (!ComputeInOrder(count, running, window, progress, compute, take))
    {
        // The log goes on with the first mesh not added, as far as it went; the first mesh from there that
        // failed by itself names the failure (none when progress asked to stop).
        const int stuck = done - base;
        for (int i = stuck; i < count; ++i)
        {
            MeshField& slot = slots[static_cast<std::size_t>(i)];
            if (log && !slot.logged && (i == stuck || !slot.failure.empty()))
                *log << slot.log.str();
            if (!slot.failure.empty())
                return Fail(log, failure, slot.failure);
            if (outOfMemory && i == stuck)
                return Fail(log, failure, "Out of memory while blending mesh " + std::to_string(i + 1) + ".");
        }
        return false;
    }
    // Every mesh added; the count then reports its own share done (kFarScanParts), and the rescaling follows.
    if (progress && !progress->SetProgress(done, total))
        return false;
    CProgressPoll poll(progress, 0, kFarScanParts);
    if (!CountFarScans(sums, slots, far, maximumDistance, log, poll, threads))
        return false;
    return NormalizeBlendFields(sums, totalWeight, &poll, threads);
}

int CalculateFields(int n, float margin, float bandScale, CMeshBlob& input, std::ostream* log,
                    const CProgressManager* progress, std::string* clampNotice, std::string* failure,
                    std::string* leftOut, int threadCount, const CPlaceInFrame& place)
{
    // Item size estimate in 64 bits, at most 2^31 so that a part holds at least one step.
    const std::uint64_t estimate = static_cast<std::uint64_t>(n) * n * n * 44;
    if (log)
        *log << "Est size: " << estimate << "\n";
    CExtremalSpanningBlob output;
    CBlobBase::MissingList todo;
    const auto itemSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(estimate, 1u << 31));
    const std::string outputPath = BlendOutputPath(input.GetFileName(), "e.");
    if (!output.OpenOrCreateParts(outputPath, input.GetStepCount(), 1, itemSize, &todo))
    {
        Fail(log, failure, "The fields file " + outputPath + " could not be created or opened.");
        return -1;
    }
    ListToDo(todo, log);
    const int total = static_cast<int>(todo.size()) * input.GetItemCount();
    int done = 0;
    int previous = -1;
    for (const auto& [step, item] : todo)
    {
        if (step == previous)
            continue;
        previous = step;
        Banner(step, input.GetStepCount(), log);
        CBlendAccumulators sums;
        sums.weightedColorGrid.SetDefault(Color(0, 0, 0, Color::kRgb));
        StepInfo info;
        if (!BlendStep(input, step, n, margin, bandScale, sums, done, total, log, progress, clampNotice,
                       failure, leftOut, threadCount, place))
            return -1;
        CProgressPoll writing(progress, done, total);
        if (!CExtremalBlob::WriteFields(output, step, sums.weightedSquaredDistanceGrid,
                                        sums.weightedSeparationGrid, sums.weightedOffsetGrid,
                                        sums.alignedOffsetGrid, sums.weightedColorGrid, &writing))
        {
            if (writing.IsStopped())
                return -1; // asked to stop: the step is left unwritten
            Fail(log, failure,
                 "The blended fields of step " + std::to_string(step) + " could not be written to " +
                     outputPath + " (is the disk full?).");
            return -1;
        }
        if (!info.Read(input, step) || !info.Write(output, step))
        {
            Fail(log, failure,
                 "The landmarks of step " + std::to_string(step) + " could not be carried from " +
                     input.GetFileName() + " to " + outputPath + ".");
            return -1;
        }
    }
    return 0;
}

// The surface of one step of an extremal blob as a mesh of one component, coloured when its colour field
// holds any colour. False when the fields
// cannot be read or give no surface.
// The progress of one surface runs over kSurfaceSteps, reported through reached(0..kSurfaceSteps); its
// phases end at these steps, after their usual shares of its time on every core at the finer lattices:
// fields read, surface cut, coloured, openings trimmed (the scans bucketed first), enclosing parts kept,
// then the measures against the scans: pieces no scan holds, parts the surface lacks, surface no scan holds.
constexpr int kSurfaceSteps = 1000;
enum CSurfacePhase
{
    kFieldsRead,
    kSurfaceCut,
    kColoured,
    kOpeningsTrimmed,
    kEnclosingKept,
    kPiecesMeasured,
    kLackingMeasured,
    kUnheldMeasured
};
constexpr int kSurfacePhaseEnds[] = {20, 80, 90, 310, 320, 330, 750, kSurfaceSteps};
// A hollow inside the shape is kept when its wall has this many triangles at least (a lattice node or two
// of the other sign make a wall of a dozen or so: a speck of the blend, not a cavity of the inputs).
constexpr int kSmallestHollow = 48;

// An inner part of the surface thinner than this, in voxels (3 volume / area: a ball's radius), is a
// wall the lattice drew flat, enclosing next to nothing.
constexpr double kThinnestVoxels = 0.25;

// A piece apart from the surface within this many voxels of its open rim is a shred of the blend the
// opening's trim left there, said as lying at the rim (on the bunny's scans cut 16-18 voxels apart, at 150,
// 200 and 300, such shreds lay 0.15-2.1 voxels from the rim).
constexpr double kRimShredVoxels = 3;

// What the surface keeps besides its largest piece: hollows, and small parts a scan holds at their place
// (a speck of the blend otherwise); pieces apart from it, no specks, that the scans hold (a thin part of
// theirs the blend cut apart; not a bubble between walls a few voxels apart, which lies near them all
// over); no part too thin to enclose anything; pieces left out beside the open rim said as lying there.
CEnclosingRules SurfaceRules(CStepScans& scans, CScanDistances& distances, const CMesh& surface)
{
    CEnclosingRules rules;
    rules.smallestInner = kSmallestHollow;
    rules.held = [&scans](const CPartInside& part) { return scans.Hold(part); };
    rules.heldApart = [&distances, &surface](const std::vector<int>& piece)
    {
        return piece.size() >= kSmallestHollow && distances.Any() &&
               ScansHoldPieceApart(distances, surface, piece);
    };
    rules.thinnest = kThinnestVoxels * distances.Voxel();
    rules.rimReach = kRimShredVoxels * distances.Voxel();
    return rules;
}

bool StepSurface(CBlobBase& input, int step, CMesh& surface, std::ostream* log,
                 const std::function<bool(int)>& reached, CProgressPoll& cutting, std::string* failure,
                 std::string* leftOut, int threadCount, float bandScale, std::vector<CLackingPart>* lacking,
                 const CPlaceInFrame& place, float* voxelOut)
{
    SparseGridHashWithDefault<Toolbox::CVector<float>> c, d;
    CExtremalBlob::ColorGrid e(Color(0, 0, 0, Color::kRgb));
    // A and B rank nodes for a propagation, which oriented fields do not need: they are passed over.
    if (!CExtremalBlob::ReadSurfaceFields(input, step, c, d, e, threadCount, &cutting))
        return !cutting.IsStopped() && Fail(log, failure,
                                            "The blended fields of step " + std::to_string(step) +
                                                " could not be read from " + input.GetFileName() + ".");
    Say(log, "Blended fields read.\n");
    if (!reached(kSurfacePhaseEnds[kFieldsRead]))
        return false;
    std::vector<Toolbox::CPoint<float>> points;
    std::vector<Color> colors;
    std::vector<IsoTriangleIndices> triangles;
    // Oriented fields need no propagation: its ranking fields A and B and its seeds' grid are not read.
    SparseGridHashWithDefault<float> unusedA, unusedB;
    PropagationSurface extraction(unusedA, unusedB, c, c, &d);
    extraction.SetOrientedInput(true); // D was turned out of each mesh by its normals when blended
    extraction.SetPoll(&cutting);
    extraction.SetThreadCount(threadCount);
    CMesh colored;
    if (!extraction.ExtractSurface(0.0, points, colors, triangles, log))
        return !cutting.IsStopped() &&
               Fail(log, failure,
                    "The blended fields of step " + std::to_string(step) +
                        " give no surface: no node of the lattice lies inside the blended shape.");
    if (!reached(kSurfacePhaseEnds[kSurfaceCut]) ||
        !BuildColoredMeshFromGrid(points, triangles, e, colored) || !reached(kSurfacePhaseEnds[kColoured]))
        return false;
    // Blends of colourless meshes carry no colour: the surface is drawn in the surface colour, not black.
    bool anyColor = false;
    e.ForEachSetWhile([&] { return !anyColor; }, [&](int, int, int, const Color&) { anyColor = true; });
    colored.SetColored(anyColor);
    Say(log, "Extracting largest component...\r\n");
    const float voxel =
        (c.GetUpper()[0] - c.GetLower()[0]) / static_cast<float>(std::max(1, c.GetSize(0) - 1));
    if (voxelOut)
        *voxelOut = voxel;
    const auto say = [&](const std::string& words)
    {
        Say(log, words + "\r\n");
        if (leftOut)
            *leftOut += (leftOut->empty() ? "" : "\r\n") + words;
    };
    CStepScans scans(input.GetFileName(), step);
    CScanDistances distances(scans, voxel, threadCount);
    // The measures against the scans take seconds at the finest lattices: they ask as they go, and move the
    // progress across their phase as their share done grows.
    bool stopped = false;
    int phase = kOpeningsTrimmed;
    // The openings' phase: the scans bucketed in its first half, their openings found in the third quarter,
    // the surface's vertices told across them in the last.
    double quarters = 0, span = 2;
    const MeasureGoOn goOn = [&]
    {
        const int from = kSurfacePhaseEnds[phase - 1], to = kSurfacePhaseEnds[phase];
        const double share =
            phase == kOpeningsTrimmed ? (quarters + span * distances.Share()) / 4 : distances.Share();
        return !(stopped = stopped || !reached(from + static_cast<int>(share * (to - from))));
    };
    // Every scan is bucketed at once, on the threads, before the openings and the parts ask of them.
    if (!distances.Prepare(goOn))
        return false;
    Say(log, "Meshes read and bucketed.\r\n");
    quarters = 2, span = 1;
    // The scans' openings stay open, however far apart their cuts: the caps the blend read them by are no
    // surface of theirs. The lid bows within the blend's band of the caps. What the cut leaves apart is
    // judged with the rest.
    float band = 0;
    for (int k = 0; k < 3; ++k)
        band += (c.GetUpper()[k] - c.GetLower()[k]) * 0.25f * bandScale;
    // What hangs from the lid with no scan's surface near it, as none is near the lid, goes with it: between
    // cuts at different levels the lid meets the lower scan's wall inside one scan and outside the other.
    if (const CTrimmedOpenings trimmed = TrimAcrossOpenings(
            colored, scans.Count(), [&](int i) { return scans.ScanAt(i); }, voxel, band / voxel,
            [&](const Toolbox::CPoint<float>& p)
            { return !distances.AnyWithin(p, kOffTheScanVoxels * voxel); },
            [&](int n, const std::function<void(int)>& visit)
            {
                distances.RestartShare();
                // A call per scan (its openings, each a while) goes on a thread of its own; the surface's
                // vertices go in chunks.
                const bool done = distances.ForEach(n, goOn, visit, n <= distances.Count() ? 1 : 0);
                quarters += 1;
                return done;
            });
        trimmed.lid + trimmed.unheld > 0)
        say(DescribeTrimmedOpenings(trimmed, voxel, place));
    Say(log, "Openings trimmed.\r\n");
    if (stopped || !reached(kSurfacePhaseEnds[kOpeningsTrimmed]))
        return false; // asked again: the openings and the parts each take a while
    if (const std::string left = DescribeLeftOutParts(
            ExtractEnclosingComponent(colored, surface, SurfaceRules(scans, distances, colored)),
            "The blended surface", voxel, place);
        !left.empty())
        say(left);
    Say(log, "Enclosing parts kept.\r\n");
    if (!reached(kSurfacePhaseEnds[kEnclosingKept]))
        return false;
    phase = kPiecesMeasured;
    distances.RestartShare();
    if (const CBubbles bubbles = DropPiecesNoScanHolds(surface, distances, goOn); bubbles.pieces > 0)
        say(DescribeBubbles(bubbles, voxel, place));
    Say(log, "Pieces no mesh holds measured.\r\n");
    if (stopped || !reached(kSurfacePhaseEnds[kPiecesMeasured]))
        return false;
    using Measure = std::vector<CLackingPart> (*)(CScanDistances&, const CMesh&, const MeasureGoOn&);
    for (const auto& [measure, ends] : {std::pair<Measure, int>{&FindLackingParts, kLackingMeasured},
                                        std::pair<Measure, int>{&FindSurfaceNoScanHolds, kUnheldMeasured}})
    {
        if (!lacking)
            break;
        phase = ends;
        distances.RestartShare();
        const std::vector<CLackingPart> parts = measure(distances, surface, goOn);
        if (stopped || !reached(kSurfacePhaseEnds[ends]))
            return false;
        Say(log,
            ends == kLackingMeasured ? "Lacking parts measured.\r\n" : "Surface no mesh holds measured.\r\n");
        for (const CLackingPart& part : parts)
        {
            lacking->push_back(part);
            Say(log, DescribeLackingPart(part) + "\r\n");
        }
    }
    if (surface.GetTriangleCount() == 0)
        return Fail(log, failure, "The surface of step " + std::to_string(step) + " has no triangle.");
    return reached(kSurfaceSteps);
}

int RunBlobIterations(CBlobBase& input, std::ostream* log, const CProgressManager* progress,
                      std::string* failure, std::string* leftOut, int threadCount, float bandScale,
                      std::vector<CLackingPart>* lacking, const CPlaceInFrame& place, float* voxel)
{
    CMeshBlob output;
    CBlobBase::MissingList todo;
    const std::string outputPath = BlendOutputPath(input.GetFileName(), "b.");
    if (!output.OpenOrCreate(outputPath, input.GetStepCount(), input.GetItemCount(), &todo))
    {
        Fail(log, failure, "The surfaces file " + outputPath + " could not be created or opened.");
        return -1;
    }
    ListToDo(todo, log);
    int previous = -1;
    int done = 0;
    const int total = static_cast<int>(todo.size()) * kSurfaceSteps;
    for (const auto& [step, item] : todo)
    {
        const int base = done++ * kSurfaceSteps;
        const auto reached = [&](int at) { return !progress || progress->SetProgress(base + at, total); };
        if (!reached(0))
            return -1;
        const bool first = step != previous;
        previous = step;
        if (first)
            Banner(step, input.GetStepCount(), log);
        CMesh surface;
        // asked while the fields are read and the surface is cut
        CProgressPoll cutting(progress, base + kSurfacePhaseEnds[kFieldsRead], total);
        if (!StepSurface(input, step, surface, log, reached, cutting, failure, leftOut, threadCount,
                         bandScale, lacking, place, voxel))
            return -1;
        if (!output.WriteMesh(step, item, surface, 1.0f))
        {
            Fail(log, failure,
                 "The surface of step " + std::to_string(step) + " could not be written to " + outputPath +
                     " (is the disk full?).");
            return -1;
        }
        StepInfo info;
        if (first && (!info.Read(input, step) || !info.Write(output, step)))
        {
            Fail(log, failure,
                 "The landmarks of step " + std::to_string(step) + " could not be carried from " +
                     input.GetFileName() + " to " + outputPath + ".");
            return -1;
        }
    }
    return 0;
}
} // namespace

std::string BlendOutputPath(const std::string& path, const std::string& prefix)
{
    const std::filesystem::path p(path);
    return (p.parent_path() / (prefix + p.filename().string())).string();
}

float LatticeSpacing(float extentAlongX, int resolution, float bandScale)
{
    return (1 + 2 * BandMargin(bandScale)) * extentAlongX / static_cast<float>(std::max(1, resolution - 1));
}

int ProcessBlobFile(int resolution, float bandScale, const std::string& path, std::ostream* log,
                    const CProgressManager* progress, std::string* clampNotice, std::string* failure,
                    std::string* leftOut, int threadCount, std::vector<CLackingPart>* lacking,
                    const CPlaceInFrame& place, float* voxel)
{
    if (resolution < kMinResolution || resolution > kMaxResolution)
    {
        Fail(log, failure,
             "Resolution " + std::to_string(resolution) + " is outside 2..2048, the lattice's limits.");
        return -1;
    }
    std::unique_ptr<CBlobBase> blob;
    try
    {
        std::string why;
        blob = CBlobBase::OpenBlob(path, why);
        if (!blob)
        {
            FailOpening(log, failure, path, why);
            Say(log, "Exiting...\n");
            return -1;
        }
        const float margin = BandMargin(bandScale);
        if (auto* meshes = dynamic_cast<CMeshBlob*>(blob.get()))
            return CalculateFields(resolution, margin, bandScale, *meshes, log, progress, clampNotice,
                                   failure, leftOut, threadCount, place);
        if (dynamic_cast<CExtremalBlob*>(blob.get()) || dynamic_cast<CExtremalSpanningBlob*>(blob.get()))
            return RunBlobIterations(*blob, log, progress, failure, leftOut, threadCount, bandScale, lacking,
                                     place, voxel);
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        Fail(log, failure,
             "Out of memory at resolution " + std::to_string(resolution) +
                 ": a lower resolution needs less.");
        return -1;
    }
}

int ExtractBlobMeshes(int step, const std::string& path, std::vector<CMesh>& meshes, std::ostream* log,
                      std::string* failure)
{
    std::string why;
    auto blob = CBlobBase::OpenBlob(path, why);
    if (!blob)
    {
        FailOpening(log, failure, path, why);
        Say(log, "Exiting...\n");
        return -1;
    }
    auto* meshBlob = dynamic_cast<CMeshBlob*>(blob.get());
    if (!meshBlob)
    {
        Fail(log, failure, "Can only extract items from a BLOB containing meshes.");
        Say(log, "Exiting...\n");
        return -1;
    }
    if (step < 0 || step >= blob->GetStepCount())
    {
        Fail(log, failure, "Step is invalid for this BLOB file.");
        Say(log, "Exiting...\n");
        return -1;
    }
    if (log)
        *log << "Extracting meshes from step: " << step << "\n";
    meshes.assign(meshBlob->GetItemCount(), CMesh());
    for (int i = 0; i < meshBlob->GetItemCount(); ++i)
    {
        float weight = 0;
        if (!meshBlob->ReadMesh(step, i, meshes[i], weight))
        {
            Fail(log, failure,
                 "Item " + std::to_string(i) + " of step " + std::to_string(step) +
                     " could not be read from " + path + ".");
            return -1;
        }
    }
    Say(log, "Done.\n\n");
    return 0;
}
