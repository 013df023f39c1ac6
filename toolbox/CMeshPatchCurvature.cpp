// CMesh: randomised segmentation of the surface into near-planar patches, and the patch boundary measure.
#include "toolbox/CMesh.h"

#include "platform/Random.h"
#include "toolbox/CVertexMarks.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace
{

// The passes and tolerances together give 3 * 5 = 15 label sets, numbered 0 to 14. These numbers
// index m_patchSets, so kPatchSetCount must cover them if either constant grows.
constexpr int kPassesPerTolerance = 5;
constexpr int kToleranceCount = 3;
// 15, 18 and 20 degrees in radians, as single-precision constants.
constexpr float kAngleTolerances[kToleranceCount] = {0.2617994f, 0.31415924f, 0.34906584f};
constexpr unsigned kPatchSeed = 3071;
constexpr int kMinimumVertexCount = 10;
constexpr int kMaxPatchVertices = 80000;

// The label of a knot in label set s, or -1 when it has none there.
int LabelIn(const CKnot& knot, int s)
{
    return s < knot.GetPatchLabelCount() ? knot.GetPatchLabels()[s] : -1;
}

// A position in 0 .. k - 1 drawn from random (0 when k == 1).
int PickPosition(Platform::CRandom15& random, int k)
{
    // Returns without drawing, so the random sequence does not advance for the last position.
    if (k == 1)
        return 0;
    const double scaled = static_cast<double>(random.Next()) / Platform::kRand15Max * k;
    // The clamp keeps a quotient of 1 inside the range: with k = 10, 0.57 gives 5.7 and so 5,
    // while 1.0 gives 10 and is held at 9.
    return static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(k - 1)));
}

} // namespace

// Segments the surface 15 times, five random passes for each angle tolerance, and then measures
// how often neighbouring vertices fall into different patches. When progress answers false, it
// returns at once: the label sets grown so far stay, and the boundary measure is not computed. The
// fixed seed makes the passes repeatable for the same mesh.
bool CMesh::ComputePatchCurvature(const CProgressManager& progress)
{
    m_patchSets.resize(kPatchSetCount);
    CMesh welded(0);
    std::vector<int> slot;
    // A mesh with a welded form is segmented there instead, with slot passed along to relate the
    // two.
    if (BuildWeldedSurface(welded, slot))
        return ComputePatchCurvatureWelded(welded, slot, progress);
    EnsureKnotLists(); // the labels are kept in the knots, and the patches grow through the lists
    const int vertexCount = GetVertexCount();
    // A patch aims at about one percent of the vertices: 5000 vertices give a limit of 50, 100
    // expected patches and room reserved for 200 records. The lower bound of 1 keeps the division
    // below valid for small meshes.
    const int maxAbsorbed = std::clamp(vertexCount / 100, 1, kMaxPatchVertices);
    const int expectedPatches = std::max(vertexCount / maxAbsorbed, 1);
    if (vertexCount < kMinimumVertexCount)
        return true;
    Platform::CRandom15 random(kPatchSeed);
    std::vector<int> permutation(static_cast<std::size_t>(vertexCount));
    std::iota(permutation.begin(), permutation.end(), 0);
    for (int g = 0; g < kToleranceCount; ++g)
    {
        const float cosTolerance = std::cos(kAngleTolerances[g]);
        for (int r = 0; r < kPassesPerTolerance; ++r)
        {
            // Sets of one tolerance lie side by side: g = 1, r = 2 is set 7.
            // ComputePatchBoundaryMeasure relies on the same numbering.
            const int labelSet = kPassesPerTolerance * g + r;
            GrowPatches(labelSet, cosTolerance, maxAbsorbed, 2 * expectedPatches, permutation, random);
            if (!progress.SetProgress(labelSet + 1, kPatchSetCount))
                return false;
        }
    }
    ComputePatchBoundaryMeasure();
    return true;
}

// Covers the surface with patches for one label set. Each vertex comes up once as a possible seed,
// in random order; one that an earlier patch has labelled is skipped, so every vertex ends with a
// label in this set. From a seed the patch spreads ring by ring over vertices whose normal lies
// within the tolerance of the seed's normal.
void CMesh::GrowPatches(int labelSet, float cosTolerance, int maxAbsorbed, int reserve,
                        std::vector<int>& permutation, Platform::CRandom15& random)
{
    std::vector<PatchRecord>& patches = m_patchSets[labelSet];
    patches.reserve(static_cast<std::size_t>(reserve));
    // Labels index the records of their set; records of an earlier run stay, so new labels follow them.
    int nextLabel = static_cast<int>(patches.size());
    const int vertexCount = GetVertexCount();
    CVertexMarks visited(vertexCount);
    CVertexMarks inNext(vertexCount);
    std::vector<int> front, next, ring;
    for (int k = vertexCount; k >= 1; --k)
    {
        // One step of a backward shuffle: the chosen entry moves behind the part still to be drawn
        // from, so no vertex is drawn twice in a pass. The permutation stays a permutation and is
        // carried into the next pass.
        std::swap(permutation[PickPosition(random, k)], permutation[k - 1]);
        const int seed = permutation[k - 1];
        if (m_knots[seed].GetPatchLabelCount() > labelSet)
            continue;
        const Toolbox::CVector<float> seedNormal = GetVertexNormalOrZero(seed);
        patches.push_back(PatchRecord{m_vertices[seed], seedNormal});
        m_knots[seed].AddPatchLabel(nextLabel);
        visited.Clear();
        visited.Insert(seed);
        GetOneRing(seed, front);
        int absorbed = 0;
        for (;;)
        {
            inNext.Clear();
            next.clear();
            for (const int f : front)
            {
                GetOneRing(f, ring);
                for (const int n : ring)
                {
                    if (!visited.Contains(n) && inNext.Insert(n))
                        next.push_back(n);
                }
            }
            // Fixes the order in which normals are summed, whatever order the rings came in.
            std::sort(next.begin(), next.end());
            front.clear();
            for (const int n : next)
            {
                // Compares with the seed's normal and not with the neighbour's, so small turns
                // cannot add up across a curved surface.
                if (GetVertexNormalOrZero(n).CosAngle(seedNormal) >= cosTolerance)
                    front.push_back(n);
            }
            if (front.empty())
                break;
            for (const int n : front)
            {
                // The first patch to reach a vertex keeps it. Vertices of other patches still stay
                // in the front, so growth can pass across them, but they are not counted as
                // absorbed.
                if (m_knots[n].GetPatchLabelCount() <= labelSet)
                {
                    m_knots[n].AddPatchLabel(nextLabel);
                    patches.back().normalSum += GetVertexNormalOrZero(n);
                    ++absorbed;
                }
                visited.Insert(n);
            }
            // Tested only after a whole round, so a patch can exceed the limit: with a limit of
            // 50, 45 absorbed and a round of 20 more end at 65.
            if (absorbed >= maxAbsorbed)
                break;
        }
        ++nextLabel;
    }
}

void CMesh::ComputePatchBoundaryMeasure()
{
    const int vertexCount = GetVertexCount();
    m_patchBoundary.assign(static_cast<std::size_t>(vertexCount), Toolbox::CVector<float>());
    float maximum[kToleranceCount] = {0.0f, 0.0f, 0.0f};
    std::vector<int> ring;
    for (int v = 0; v < vertexCount; ++v)
    {
        if (!GetOneRing(v, ring))
            continue;
        // Component g of the vector belongs to tolerance g and holds a share of passes: labels
        // that differ in 2 of 5 passes give 0.4.
        Toolbox::CVector<float>& measure = m_patchBoundary[v];
        // The largest disagreement with any neighbour, so that every vertex on a patch border is marked.
        for (const int u : ring)
        {
            for (int g = 0; g < kToleranceCount; ++g)
            {
                int differing = 0;
                for (int r = 0; r < kPassesPerTolerance; ++r)
                {
                    const int s = kPassesPerTolerance * g + r;
                    if (LabelIn(m_knots[v], s) != LabelIn(m_knots[u], s))
                        ++differing;
                }
                measure[g] = std::max(measure[g], differing / static_cast<float>(kPassesPerTolerance));
            }
        }
        for (int g = 0; g < kToleranceCount; ++g)
            maximum[g] = std::max(maximum[g], measure[g]);
    }
    for (Toolbox::CVector<float>& measure : m_patchBoundary)
    {
        // Scales each tolerance so that its largest value becomes 1: with a maximum of 0.8, 0.4
        // becomes 0.5. A maximum of 0 means that no labels differed, and dividing by 1 leaves the
        // zeros.
        for (int g = 0; g < kToleranceCount; ++g)
            measure[g] /= maximum[g] == 0.0f ? 1.0f : maximum[g];
    }
}
