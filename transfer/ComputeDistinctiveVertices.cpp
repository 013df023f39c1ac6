#include "transfer/ComputeDistinctiveVertices.h"

#include "transfer/CollectRingNeighbours.h"
#include "transfer/SpinImageSet.h"
#include "transfer/ValueRange.h"

#include "toolbox/CMesh.h"

void ComputeDistinctiveVertices(const CMesh& mesh, SpinImageSet& images, float correlationThreshold,
                                float distinctivePercent, std::vector<float>& distinctiveness,
                                std::vector<unsigned>& distinctiveVertices)
{
    const int count = mesh.GetVertexCount();
    distinctiveness.assign(static_cast<std::size_t>(count), 0.0f);
    distinctiveVertices.clear();
    RingNeighbourCollector collector(mesh);
    std::vector<int> neighbours;
    for (int i = 0; i < count; ++i)
    {
        collector.Collect(10, i, neighbours);
        if (neighbours.empty())
            continue;
        const std::vector<float> own = images.GetImage(i);
        int unlike = 0;
        for (const int j : neighbours)
            if (images.Correlate(j, own) < correlationThreshold)
                ++unlike;
        distinctiveness[static_cast<std::size_t>(i)] =
            static_cast<float>(unlike) / static_cast<float>(neighbours.size());
    }
    float low = 0, high = 0;
    if (!ValueRange(distinctiveness, low, high) || !(high > low))
        return;
    const float threshold = distinctivePercent / 100.0f;
    for (int j = 0; j < count; ++j)
    {
        float& score = distinctiveness[static_cast<std::size_t>(j)];
        score = (score - low) / (high - low);
        if (score > threshold)
            distinctiveVertices.push_back(static_cast<unsigned>(j));
    }
}
