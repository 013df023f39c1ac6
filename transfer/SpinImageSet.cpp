/*
 * Keeps one spin image per mesh vertex, a square histogram of where nearby vertices lie relative
 * to its position and normal, and compares images by linear correlation. Images are loaded from a
 * stored file or computed when first asked for, with a k-d tree built once; ComputeAll fills the
 * missing ones in parallel slices. The sums of each image's values and squares are stored beside
 * it, so comparing two full images needs only their product sum. An image, its sums and its
 * computed flag must therefore change together.
 */
#include "transfer/SpinImageSet.h"

#include "transfer/SpinImageFile.h"
#include "transfer/TransferFolder.h"

#include "platform/RunPerSpecimen.h"
#include "toolbox/CMesh.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>

namespace
{
// Vertices per slice of a parallel image computation: enough work to outweigh handing it out.
constexpr int kVerticesPerSlice = 512;
} // namespace

SpinImageSet::SpinImageSet(const CMesh& mesh, int width, float edgeLength, float supportAngle,
                           float edgeRatio)
    : m_mesh(mesh)
{
    Initialise(width, edgeLength, supportAngle, edgeRatio);
}

void SpinImageSet::Initialise(int width, float edgeLength, float supportAngle, float edgeRatio)
{
    m_binSize = edgeLength * edgeRatio;
    m_binCount = width * width;
    m_rows = m_columns = width;
    // The angle is in degrees. Storing its cosine lets normals be compared by a dot product: 60
    // degrees becomes 0.5.
    m_supportCosine = static_cast<float>(std::cos(supportAngle * std::numbers::pi / 180.0));
    m_edgeRatio = edgeRatio;
    const int count = m_mesh.GetVertexCount();
    // The three arrays are indexed by vertex and sized from the mesh's present vertex count; the
    // images stay empty until computed or loaded.
    m_images.assign(static_cast<std::size_t>(count), {});
    m_computed.assign(static_cast<std::size_t>(count), 0);
    m_sums.assign(static_cast<std::size_t>(count), Sums());
}

std::unique_ptr<SpinImageSet> SpinImageSet::FromFile(const CMesh& mesh, int width, float edgeLength,
                                                     float supportAngle, float edgeRatio,
                                                     const std::string& path, std::string& why)
{
    SpinImageFileContents contents;
    // The width is tested first because a negative one would turn into a huge unsigned number.
    if (width <= 0 || !ReadSpinImageFile(path, static_cast<unsigned>(mesh.GetVertexCount()),
                                         static_cast<unsigned>(width), contents, why))
        return nullptr;
    auto set = std::make_unique<SpinImageSet>(mesh, width, edgeLength, supportAngle, edgeRatio);
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(width);
    for (std::size_t i = 0; i < set->m_images.size(); ++i)
    {
        // Image i takes values i * size up to (i + 1) * size: with width 15 an image has 225
        // values and image 2 starts at 450. The parser has already checked the counts, so the
        // ranges stay inside the values.
        set->m_images[i].assign(contents.values.begin() + static_cast<std::ptrdiff_t>(i * size),
                                contents.values.begin() + static_cast<std::ptrdiff_t>((i + 1) * size));
        set->StoreSums(static_cast<int>(i));
    }
    // The flags keep GetImage from replacing the loaded images with computed ones.
    set->SetComputedFlags(true);
    return set;
}

// A missing file is no error: the set then computes its images on demand. A file that exists but
// does not fit gives null, with its path in front of the reason.
std::unique_ptr<SpinImageSet> SpinImageSet::ForTemplate(const CMesh& mesh, int width, float edgeLength,
                                                        float supportAngle, float edgeRatio,
                                                        const std::string& folder,
                                                        const std::string& templateName, std::string& why)
{
    // The folder is joined as it stands, so it must end in a separator.
    const std::string path = folder + "TemplateMeshSI_" + ReduceToFileName(templateName) + ".txt";
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::make_unique<SpinImageSet>(mesh, width, edgeLength, supportAngle, edgeRatio);
    std::string reason;
    auto set = FromFile(mesh, width, edgeLength, supportAngle, edgeRatio, path, reason);
    if (!set)
        why = path + ": " + reason;
    return set;
}

void SpinImageSet::SetComputedFlags(bool computed)
{
    m_computed.assign(m_computed.size(), computed ? 1 : 0);
}

// Computing on demand uses the set's shared buffers, so this must not run on several threads while
// images are missing.
const std::vector<float>& SpinImageSet::GetImage(int i)
{
    if (!m_computed[static_cast<std::size_t>(i)])
        ComputeImage(i);
    return m_images[static_cast<std::size_t>(i)];
}

void SpinImageSet::ComputeAll()
{
    const int count = GetCount();
    // A fully computed or loaded set returns here without building the tree.
    if (std::find(m_computed.begin(), m_computed.end(), 0) == m_computed.end())
        return;
    // The tree must exist before the slices start: the overload they call uses it without building
    // it.
    BuildKdTree();
    // Each image depends only on the mesh: slices of vertices run at once, each with its own buffers.
    const int slices = std::max(1, std::min(count / kVerticesPerSlice, 256));
    // 5000 vertices give 5000 / 512 = 9 slices, the first covering vertices 0 to 554. Small meshes
    // get one slice, and 256 is the upper limit.
    RunPerSpecimen(
        slices, static_cast<int>(std::thread::hardware_concurrency()),
        [&](int slice)
        {
            std::vector<KdTree::Found> found;
            std::vector<Contribution> kept;
            // One slice's end is the next one's start, so no vertex is skipped or written by two
            // slices. The product is taken in 64 bits because count * 256 passes the int range
            // from 8388608 vertices on.
            const int end = static_cast<int>(static_cast<long long>(count) * (slice + 1) / slices);
            for (int v = static_cast<int>(static_cast<long long>(count) * slice / slices); v < end; ++v)
                if (!m_computed[static_cast<std::size_t>(v)])
                    ComputeImage(v, found, kept);
        },
        [](int) { return true; });
}

void SpinImageSet::BuildKdTree()
{
    if (m_kdTree)
        return;
    m_kdTree = std::make_unique<KdTree>();
    m_kdTree->Build(m_mesh);
}

void SpinImageSet::ComputeImage(int v)
{
    BuildKdTree();
    ComputeImage(v, m_found, m_kept);
}

// Places each accepted neighbour by beta, its height along the normal, and alpha, its distance
// from the line along the normal, then spreads a weight of one over four adjoining bins. The tree
// must be built already, and the caller owns both buffers.
void SpinImageSet::ComputeImage(int v, std::vector<KdTree::Found>& found, std::vector<Contribution>& kept)
{
    std::vector<float>& image = m_images[static_cast<std::size_t>(v)];
    image.assign(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_columns), 0.0f);
    const Toolbox::CPoint<float>& p = m_mesh.GetVertex(v);
    const Toolbox::CVector<float>& n = m_mesh.GetVertexNormal(v);
    // The search reaches the image width plus two bins, so 15 bins of size 2 give a radius of 34.
    // The tree is given the squared radius.
    const float radius = m_binSize * static_cast<float>(m_rows + 2);
    m_kdTree->FindWithinRadiusUnordered(p, radius * radius, found);
    const float half = static_cast<float>(m_rows) / 2.0f;
    // The neighbours that add to the image, added nearest first (equal distances by index) as the stored
    // template files were computed: only those are ordered.
    kept.clear();
    for (const KdTree::Found& neighbour : found)
    {
        const int x = neighbour.index;
        const Toolbox::CVector<float>& m = m_mesh.GetVertexNormal(x);
        // The dot product is the cosine of the angle between the normals only if both have unit
        // length. Neighbours facing too far away are skipped.
        if (n.x * m.x + n.y * m.y + n.z * m.z < m_supportCosine)
            continue;
        const Toolbox::CPoint<float>& q = m_mesh.GetVertex(x);
        const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        const float beta = n.x * dx + n.y * dy + n.z * dz;
        // Pythagoras gives alpha from the distance and beta. Rounding can push the difference just
        // below zero, where the root would be NaN, hence the lower limit.
        const float alpha = std::sqrt(std::max(0.0f, dx * dx + dy * dy + dz * dz - beta * beta));
        // Height zero falls in the middle of the image, and points above the surface get smaller
        // positions.
        const float bPosition = half - beta / m_binSize;
        const float aPosition = alpha / m_binSize;
        const float bFloor = std::floor(bPosition), aFloor = std::floor(aPosition);
        // The upper limit is two below the size because the bin after each floor is written too.
        // Written as a negation, the test also rejects NaN before the casts to int.
        if (!(bFloor >= 0 && bFloor <= static_cast<float>(m_columns - 2) && aFloor >= 0 &&
              aFloor <= static_cast<float>(m_rows - 2)))
            continue;
        kept.push_back({neighbour.squaredDistance, x, static_cast<int>(aFloor), static_cast<int>(bFloor),
                        aPosition - aFloor, bPosition - bFloor});
    }
    // Float sums depend on the order of adding. Breaking ties by index fixes that order, so the
    // image does not depend on how the tree lists its results.
    std::sort(kept.begin(), kept.end(),
              [](const Contribution& a, const Contribution& b)
              {
                  return a.squaredDistance < b.squaredDistance ||
                         (a.squaredDistance == b.squaredDistance && a.index < b.index);
              });
    auto at = [&](int row, int column) -> float&
    { return image[static_cast<std::size_t>(row * m_columns + column)]; };
    // With 16 bins of size 2, alpha 4.5 and beta 3 give positions 2.25 and 6.5: row 2, column 6,
    // fractions 0.25 and 0.5. Rows 2 and 3 get 0.375 each in column 6 and 0.125 each in column 7,
    // one in total.
    for (const Contribution& c : kept)
    {
        // The alpha fraction moves weight along the columns and the beta fraction along the rows, as the
        // stored template files were computed.
        at(c.a, c.b) += (1 - c.fq) * (1 - c.fr);
        at(c.a + 1, c.b) += (1 - c.fq) * c.fr;
        at(c.a, c.b + 1) += c.fq * (1 - c.fr);
        at(c.a + 1, c.b + 1) += c.fq * c.fr;
    }
    StoreSums(v);
    m_computed[static_cast<std::size_t>(v)] = 1;
}

// Must run again whenever the image of v changes, because the correlations read these sums and do
// not check them.
void SpinImageSet::StoreSums(int v)
{
    Sums sums;
    for (const float q : m_images[static_cast<std::size_t>(v)])
    {
        sums.values += q;
        sums.squares += q * q;
    }
    m_sums[static_cast<std::size_t>(v)] = sums;
}

// The linear correlation coefficient from the sums of two images p and q over the set's bins.
float SpinImageSet::Coefficient(float sumPQ, float sumQ, float sumQQ, float sumP, float sumPP)
{
    const float n = static_cast<float>(m_binCount);
    // For images (1, 2) and (2, 4) over two bins this is (2 * 10 - 3 * 6) / sqrt(1 * 4) = 1. An
    // image of zeros gives 0 / 0, so callers must expect NaN.
    const float r =
        (n * sumPQ - sumQ * sumP) / std::sqrt((n * sumQQ - sumQ * sumQ) * (n * sumPP - sumP * sumP));
    // Rounding can carry r slightly past 1. Values beyond 1.1 are only counted, and r is returned
    // unclamped; a NaN is not counted.
    if (r < -1.1f || r > 1.1f)
        ++m_outOfRange;
    return r;
}

float SpinImageSet::Correlate(int v, const std::vector<float>& image)
{
    // This call must come before m_sums is read below, since it fills the sums of an image not yet
    // computed.
    const std::vector<float>& own = GetImage(v);
    float sumPQ = 0, sumP = 0, sumPP = 0;
    const std::size_t size = std::min(own.size(), image.size());
    for (std::size_t i = 0; i < size; ++i)
    {
        const float q = own[i], p = image[i];
        sumPQ += p * q;
        sumP += p;
        sumPP += p * p;
    }
    Sums sums = m_sums[static_cast<std::size_t>(v)];
    if (size != own.size()) // a shorter image: only its bins count
    {
        sums = Sums();
        for (std::size_t i = 0; i < size; ++i)
        {
            sums.values += own[i];
            sums.squares += own[i] * own[i];
        }
    }
    return Coefficient(sumPQ, sums.values, sums.squares, sumP, sumPP);
}

void SpinImageSet::CorrelateWithImageOf(int v, const std::vector<int>& others,
                                        std::vector<float>& correlations)
{
    correlations.resize(others.size());
    // The reference stays valid while the calls below compute other images: each fills its own
    // vector and m_images is not resized.
    const std::vector<float>& image = GetImage(v);
    const Sums own = m_sums[static_cast<std::size_t>(v)];
    // Eight images at once: each sum still adds its products in bin order, in a chain of its own, so the
    // chains overlap instead of each waiting for the one before.
    constexpr std::size_t kAtOnce = 8;
    std::size_t k = 0;
    for (; k + kAtOnce <= others.size(); k += kAtOnce)
    {
        const float* q[kAtOnce];
        bool sameSize = true;
        for (std::size_t j = 0; j < kAtOnce; ++j)
        {
            const std::vector<float>& other = GetImage(others[k + j]);
            sameSize = sameSize && other.size() == image.size();
            q[j] = other.data();
        }
        // The joint loop reads all eight images over one length, so a group with a differing size
        // is compared pair by pair.
        if (!sameSize)
        {
            for (std::size_t j = 0; j < kAtOnce; ++j)
                correlations[k + j] = Correlate(others[k + j], image);
            continue;
        }
        float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
        const float* p = image.data();
        for (std::size_t i = 0; i < image.size(); ++i)
        {
            s0 += p[i] * q[0][i];
            s1 += p[i] * q[1][i];
            s2 += p[i] * q[2][i];
            s3 += p[i] * q[3][i];
            s4 += p[i] * q[4][i];
            s5 += p[i] * q[5][i];
            s6 += p[i] * q[6][i];
            s7 += p[i] * q[7][i];
        }
        const float sumPQ[kAtOnce] = {s0, s1, s2, s3, s4, s5, s6, s7};
        for (std::size_t j = 0; j < kAtOnce; ++j)
        {
            const Sums& sums = m_sums[static_cast<std::size_t>(others[k + j])];
            correlations[k + j] = Coefficient(sumPQ[j], sums.values, sums.squares, own.values, own.squares);
        }
    }
    // The remainder: 19 images make two groups of eight and leave three for this loop.
    for (; k < others.size(); ++k)
        correlations[k] = Correlate(others[k], image);
}
