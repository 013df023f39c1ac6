#include "fields/cpt/TransformInSlabs.h"

#include "fields/cpt/ClosestPointTransform3D.h"
#include "toolbox/CProgressPoll.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace cpt
{

namespace
{

// The grids of one slab past the first, empty at the lattice's size with the given grids' defaults.
struct SlabGrids
{
    FloatGrid distance, second, separation;
    BoolGrid valid;
    PointGrid gradient, closestPoint;
    IntGrid closestFace;

    SlabGrids(const FloatGrid& d, const FloatGrid& s, const FloatGrid& sep, const BoolGrid& v,
              const PointGrid& cp, const IntGrid& cf)
        : distance(d.GetDefault()), second(s.GetDefault()), separation(sep.GetDefault()), valid(v.GetDefault()),
          closestPoint(cp.GetDefault()), closestFace(cf.GetDefault())
    {
        Size(distance, d);
        Size(second, d);
        Size(separation, d);
        Size(valid, d);
        Size(closestPoint, d);
        Size(closestFace, d);
    }

    template <typename G> static void Size(G& grid, const FloatGrid& like)
    {
        if (!grid.Allocate(like.GetSizeX(), like.GetSizeY(), like.GetSizeZ()))
            throw std::bad_alloc();
        grid.SetCorners(like.GetLower(), like.GetUpper());
    }
};

// What the slabs share with the calling thread.
struct CShared
{
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0;
    bool stopped = false;
    std::exception_ptr exception;
};

} // namespace

SlabsOutcome TransformInSlabs(int slabCount, const float domain[6], float maximumDistance, const float* vertices,
                              int vertexCount, const int* triangles, int triangleCount, FloatGrid& distance,
                              FloatGrid& secondDistance, FloatGrid& separation, BoolGrid& valid,
                              PointGrid& closestPoint, IntGrid& closestFace, CProgressPoll* poll,
                              std::ostream* log, std::string& error)
{
    const int planes = distance.GetBlocks(2);
    slabCount = std::clamp(slabCount, 1, std::max(1, planes));
    std::vector<std::unique_ptr<SlabGrids>> grids;
    for (int s = 1; s < slabCount; ++s)
        grids.push_back(std::make_unique<SlabGrids>(distance, secondDistance, separation, valid, closestPoint,
                                                    closestFace));
    // One b-rep read by every slab.
    BRep brep;
    if (!brep.make(vertices, vertexCount, triangles, triangleCount, {{domain[0], domain[1], domain[2]}},
                   {{domain[3], domain[4], domain[5]}}, maximumDistance))
    {
        error = brep.error();
        return SlabsOutcome::kFailed;
    }
    PointGrid noGradient;
    CShared shared;
    const auto run = [&](int s)
    {
        bool done = false, stopped = false;
        std::exception_ptr exception;
        try
        {
            ClosestPointTransform3D transform;
            transform.setLog(s == 0 ? log : nullptr);
            transform.setStop(&shared.stop);
            transform.setLayers(4 * (planes * s / slabCount), 4 * (planes * (s + 1) / slabCount) - 1);
            transform.CptSetParameters3D(maximumDistance);
            if (s == 0)
                transform.CptSetGrid3D(domain, distance, secondDistance, separation, valid, noGradient,
                                       closestPoint, closestFace);
            else
            {
                SlabGrids& g = *grids[static_cast<std::size_t>(s - 1)];
                transform.CptSetGrid3D(domain, g.distance, g.second, g.separation, g.valid, g.gradient,
                                       g.closestPoint, g.closestFace);
            }
            transform.CptUseBRep3D(brep);
            std::vector<Edge> boundaryEdges;
            std::vector<int> boundaryVertices;
            done = transform.CptCompute3D(1, boundaryEdges, boundaryVertices) &&
                   transform.CptBoundaryUnsigned3D(boundaryEdges, boundaryVertices);
            stopped = !done;
        }
        catch (...)
        {
            exception = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (!done)
            shared.stop = true;
        if (exception && !shared.exception)
            shared.exception = exception;
        shared.stopped = shared.stopped || stopped;
        ++shared.finished;
        shared.changed.notify_all();
    };
    std::vector<std::thread> threads;
    try
    {
        for (int s = 0; s < slabCount; ++s)
            threads.emplace_back(run, s);
    }
    catch (const std::system_error&)
    {
        shared.stop = true;
        for (std::thread& thread : threads)
            thread.join();
        return SlabsOutcome::kNotRun;
    }
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        while (shared.finished < slabCount)
        {
            lock.unlock();
            const bool goOn = CProgressPoll::GoOn(poll);
            lock.lock();
            if (!goOn)
                shared.stop = true, shared.stopped = true;
            shared.changed.wait_for(lock, std::chrono::milliseconds(20),
                                    [&] { return shared.finished == slabCount; });
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    if (shared.exception)
        std::rethrow_exception(shared.exception);
    if (shared.stopped)
        return SlabsOutcome::kStopped;
    for (const std::unique_ptr<SlabGrids>& g : grids)
    {
        distance.AdoptBlocks(g->distance);
        separation.AdoptBlocks(g->separation);
        closestPoint.AdoptBlocks(g->closestPoint);
        closestFace.AdoptBlocks(g->closestFace);
    }
    return SlabsOutcome::kDone;
}

} // namespace cpt
