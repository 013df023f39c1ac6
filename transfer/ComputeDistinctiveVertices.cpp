/*
 * Rates how much each vertex's spin image differs from those around it and picks out the vertices
 * that stand out. All images are computed first, then slices of vertices are scored in parallel,
 * and a final serial pass rescales the scores and fills the list. That pass must wait for every
 * slice, since it needs the lowest and highest score of the whole mesh.
 */
#include "transfer/ComputeDistinctiveVertices.h"

#include "transfer/CollectRingNeighbours.h"
#include "transfer/SpinImageSet.h"
#include "transfer/ValueRange.h"

#include "platform/RunPerSpecimen.h"
#include "toolbox/CMesh.h"

#include <algorithm>
#include <thread>

namespace
{
// Vertices per slice of the parallel scoring.
constexpr int kVerticesPerSlice = 1024;
} // namespace

void ComputeDistinctiveVertices(const CMesh& mesh, SpinImageSet& images, float correlationThreshold,
                                float distinctivePercent, std::vector<float>& distinctiveness,
                                std::vector<unsigned>& distinctiveVertices)
{
    const int count = mesh.GetVertexCount();
    distinctiveness.assign(static_cast<std::size_t>(count), 0.0f);
    distinctiveVertices.clear();
    // Every image is needed; with all of them computed, the vertices' scores are independent and
    // slices of vertices run at once, each with its own ring walker.
    images.ComputeAll();
    // Between 1 and 256 slices: 3000 vertices give 2, and a mesh below 1024 still gets one.
    const int slices = std::max(1, std::min(count / kVerticesPerSlice, 256));
    const RingNeighbourCollector walker(mesh);
    RunPerSpecimen(
        slices, static_cast<int>(std::thread::hardware_concurrency()),
        [&](int slice)
        {
            // The copy shares the neighbour lists and brings its own marks, so slices can walk at
            // once.
            RingNeighbourCollector collector(walker);
            std::vector<int> neighbours;
            std::vector<float> correlations;
            // The product is taken in 64 bits to avoid overflow, and each slice ends where the
            // next begins: 0 to 1500 and 1500 to 3000 for 3000 vertices in 2 slices.
            const int end = static_cast<int>(static_cast<long long>(count) * (slice + 1) / slices);
            for (int i = static_cast<int>(static_cast<long long>(count) * slice / slices); i < end; ++i)
            {
                collector.Collect(10, i, neighbours);
                // A vertex without neighbours keeps score 0, which also avoids dividing by zero
                // below.
                if (neighbours.empty())
                    continue;
                images.CorrelateWithImageOf(i, neighbours, correlations);
                int unlike = 0;
                for (const float r : correlations)
                    if (r < correlationThreshold)
                        ++unlike;
                // Each slice writes only its own vertices' elements, so no lock is needed.
                distinctiveness[static_cast<std::size_t>(i)] =
                    static_cast<float>(unlike) / static_cast<float>(neighbours.size());
            }
        },
        [](int) { return true; });
    float low = 0, high = 0;
    // Without a spread there is nothing to divide by: the list stays empty and the scores stay
    // unscaled.
    if (!ValueRange(distinctiveness, low, high) || !(high > low))
        return;
    const float threshold = distinctivePercent / 100.0f;
    for (int j = 0; j < count; ++j)
    {
        float& score = distinctiveness[static_cast<std::size_t>(j)];
        // With scores from 0.2 to 0.7, a raw 0.6 becomes 0.8 and passes a distinctivePercent of
        // 75.
        score = (score - low) / (high - low);
        if (score > threshold)
            distinctiveVertices.push_back(static_cast<unsigned>(j));
    }
}
