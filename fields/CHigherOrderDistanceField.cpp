/*
 * Approximates a distance field around a mesh by one polynomial per cell of a regular lattice. The
 * compute step bins the vertices into cells, fits a polynomial to each cell from its vertices and
 * their scaled normals, and then hands over to PropagateField. Evaluation blends the polynomials
 * of the eight cells around a point, and the conversion samples that blend on a grid of its own
 * and writes it to a file. Positions are relative to m_origin, the low corner of the outer box,
 * which binning sets, so computing has to come before evaluating or converting.
 */
#include "fields/CHigherOrderDistanceField.h"

#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/WriteWholeFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{

// True for zero of either sign, and for infinity as well; any other finite number exceeds its
// ten-millionth. NaN answers false.
bool IsZeroFactor(float factor)
{
    return std::fabs(factor) / 10000000.0f >= std::fabs(factor);
}

// A polynomial under construction as (key, coefficient) pairs sorted by key: the same sums, in the same
// order, as CPolynomial's Multiply and Add, without their copies. undefined marks a blend that took a cell
// without a polynomial.
struct CBlend
{
    // The first size entries are in use, with strictly rising keys.
    std::array<std::pair<std::uint32_t, float>, 32> terms;
    int size = 0;
    bool undefined = false;

    void AddScaled(const CBlend& other, float factor)
    {
        // Returning before the undefined flag is merged matters: a cell without a polynomial does
        // not spoil a point at which its weight is zero, such as a point exactly on a neighbouring
        // cell's centre.
        if (IsZeroFactor(factor))
            return;
        undefined = undefined || other.undefined;
        for (int t = 0; t < other.size; ++t)
            AddTerm(other.terms[t].first, other.terms[t].second * factor);
    }
    void AddTerm(std::uint32_t key, float coefficient)
    {
        int at = 0;
        while (at < size && terms[at].first < key)
            ++at;
        if (at < size && terms[at].first == key)
        {
            terms[at].second += coefficient;
            return;
        }
        if (size == static_cast<int>(terms.size()))
            return; // more distinct monomials than any fit makes
        // Moves from the back because the ranges overlap; the size check above guarantees room for
        // one more.
        std::move_backward(terms.begin() + at, terms.begin() + size, terms.begin() + size + 1);
        terms[at] = {key, coefficient};
        ++size;
    }
    static CBlend Of(const CPolynomial& polynomial)
    {
        CBlend blend;
        blend.undefined = polynomial.IsEmpty();
        // Repeated monomials merge in list order.
        for (const CPolynomial::Term& term : polynomial.GetTerms())
            blend.AddTerm(term.Key(), term.coefficient);
        return blend;
    }
    float Evaluate(float x, float y, float z) const
    {
        float sum = 0;
        for (int t = 0; t < size; ++t)
        {
            // The key holds the exponents of x, y and z in its three low bytes, lowest first: x
            // squared times y has key 2 + 256 = 258. Sorting by key therefore orders terms by the
            // power of z, then y, then x, which fixes the order of the float sum.
            const std::uint32_t key = terms[t].first;
            CPolynomial::Term term;
            term.coefficient = terms[t].second;
            term.ex = static_cast<std::uint8_t>(key & 255);
            term.ey = static_cast<std::uint8_t>((key >> 8) & 255);
            term.ez = static_cast<std::uint8_t>((key >> 16) & 255);
            sum += CPolynomial::EvaluateTerm(term, x, y, z);
        }
        return sum;
    }
};

} // namespace

bool CHigherOrderDistanceField::ComputeHigherOrderDistanceField(const CMesh& mesh,
                                                                const CProgressManager& progress, int nx,
                                                                int ny, int nz, float dx, float dy, float dz)
{
    try
    {
        // At least three cells per axis keep the divisions by count - 1 valid and leave EvaluateAt
        // a lower cell with a neighbour above it.
        m_counts[0] = std::clamp(nx, 3, 1000);
        m_counts[1] = std::clamp(ny, 3, 1000);
        m_counts[2] = std::clamp(nz, 3, 1000);
        // Assigning fresh layers drops the cells and vertex lists of an earlier computation.
        m_volume.assign(static_cast<std::size_t>(m_counts[2]), {});
        m_cellLists.assign(static_cast<std::size_t>(m_counts[2]), {});
        for (int k = 0; k < m_counts[2]; ++k)
            if (!m_volume[k].Allocate(m_counts[0], m_counts[1]) ||
                !m_cellLists[k].Allocate(m_counts[0], m_counts[1]))
                return false;
        std::vector<Toolbox::CPoint<float>> points;
        std::vector<Toolbox::CVector<float>> normals;
        // Binning supplies what the fits below need: the shifted points, the scaled normals, the
        // vertex list of each cell and the cell centres.
        if (!BinVertices(mesh, dx, dy, dz, points, normals))
            return false;
        progress.SetText("Computing polynomials...");
        for (int k = 0; k < m_counts[2]; ++k)
        {
            // A stop leaves cells without their fit while the volume is no longer empty, so only
            // the returned value tells whether the field is complete.
            if (!progress.SetProgress(k, m_counts[2]))
                return false;
            for (int j = 0; j < m_counts[1]; ++j)
                for (int i = 0; i < m_counts[0]; ++i)
                    FitCellPolynomial(GetItem(i, j, k), m_cellLists[k].At(j, i), points, normals);
        }
        progress.SetProgress(m_counts[2], m_counts[2]);
        return PropagateField(progress);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CHigherOrderDistanceField::BinVertices(const CMesh& mesh, float dx, float dy, float dz,
                                            std::vector<Toolbox::CPoint<float>>& points,
                                            std::vector<Toolbox::CVector<float>>& normals)
{
    // The bounding box of the finite vertices.
    float box[6] = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Toolbox::CPoint<float>& p = mesh.GetVertex(v);
        if (!IsFinite(p))
            continue;
        for (int a = 0; a < 3; ++a)
        {
            box[2 * a] = std::min(box[2 * a], p[a]);
            box[2 * a + 1] = std::max(box[2 * a + 1], p[a]);
        }
    }
    // With no finite vertex the box is still inverted; zeros make it a point, which the unit
    // margins below widen.
    if (!(box[0] <= box[1]))
        std::fill(box, box + 6, 0.0f);
    const float divisors[3] = {dx, dy, dz};
    float spacing[3];
    for (int a = 0; a < 3; ++a)
    {
        // The inner box runs through the cell centres and the outer box half a cell further. For
        // an extent of 0..10, a divisor of 20 and 13 cells, the margin is 1, the inner box -1..11,
        // the spacing 1 and the outer box -1.5..11.5, which is 13 cells wide.
        const float extent = box[2 * a + 1] - box[2 * a];
        // A flat or empty axis still gets a box: a unit margin keeps the cells apart.
        const float margin = extent > 0 && divisors[a] != 0 ? 2 * extent / divisors[a] : 1.0f;
        m_inner[2 * a] = box[2 * a] - margin;
        m_inner[2 * a + 1] = box[2 * a + 1] + margin;
        spacing[a] = (m_inner[2 * a + 1] - m_inner[2 * a]) / static_cast<float>(m_counts[a] - 1);
        m_outer[2 * a] = m_inner[2 * a] - spacing[a] / 2;
        m_outer[2 * a + 1] = m_inner[2 * a + 1] + spacing[a] / 2;
    }
    const float largestExtent =
        std::max({m_outer[1] - m_outer[0], m_outer[3] - m_outer[2], m_outer[5] - m_outer[4]});
    // Normals become a hundredth of a cell long when the longest axis also has the most cells: an
    // extent of 13 over 13 cells gives 0.01.
    const float normalScale =
        largestExtent / (100.0f * static_cast<float>(*std::max_element(m_counts, m_counts + 3)));
    for (int a = 0; a < 3; ++a)
        m_origin[a] = m_outer[2 * a];
    // Moves both boxes to the new origin, so -1..11 in the example becomes 0.5..12.5 and the outer
    // box 0..13. The low outer corner is reset last because it is the origin itself.
    for (int a = 0; a < 3; ++a)
    {
        m_inner[2 * a] -= m_origin[a];
        m_inner[2 * a + 1] -= m_origin[a];
        m_outer[2 * a + 1] -= m_origin[a];
        m_outer[2 * a] = 0.0f;
    }
    const int vertexCount = mesh.GetVertexCount();
    // Both arrays keep one entry per mesh vertex, skipped ones included, because the cell lists
    // store vertex numbers.
    points.resize(static_cast<std::size_t>(vertexCount));
    normals.resize(static_cast<std::size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v)
    {
        const Toolbox::CPoint<float>& p = mesh.GetVertex(v);
        points[v] = Toolbox::CPoint<float>(p.x - m_origin[0], p.y - m_origin[1], p.z - m_origin[2]);
        Toolbox::CVector<float> n =
            v < mesh.GetVertexNormalCount() ? mesh.GetVertexNormal(v) : Toolbox::CVector<float>();
        n.Normalize();
        normals[v] = n * normalScale;
        // A vertex with a non-finite position or normal, or with a zero normal, enters no cell
        // list and so takes no part in a fit.
        if (!IsFinite(p) || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) ||
            (normals[v].x == 0 && normals[v].y == 0 && normals[v].z == 0))
            continue;
        int cell[3];
        for (int a = 0; a < 3; ++a)
        {
            // In the example a vertex at 0 lies at 1.5 after the shift and falls in cell 1, which
            // covers 1..2. Clamping as a float first keeps the conversion to int defined, and the
            // second clamp puts a vertex on the far face into the last cell.
            const float u = points[v][a] * static_cast<float>(m_counts[a]) / m_outer[2 * a + 1];
            cell[a] = std::clamp(static_cast<int>(std::clamp(u, 0.0f, 1e6f)), 0, m_counts[a] - 1);
        }
        m_cellLists[cell[2]].At(cell[1], cell[0]).push_back(static_cast<unsigned>(v));
    }
    FillCellCentres();
    return true;
}

void CHigherOrderDistanceField::FillCellCentres()
{
    // The first and last centres lie on the ends of the inner box, which must already be shifted
    // to the origin.
    for (int k = 0; k < m_counts[2]; ++k)
        for (int j = 0; j < m_counts[1]; ++j)
            for (int i = 0; i < m_counts[0]; ++i)
            {
                const int index[3] = {i, j, k};
                CVolItem& item = GetItem(i, j, k);
                for (int a = 0; a < 3; ++a)
                    item.centre[a] = m_inner[2 * a] +
                                     static_cast<float>(index[a]) * ((m_inner[2 * a + 1] - m_inner[2 * a]) /
                                                                     static_cast<float>(m_counts[a] - 1));
            }
}

bool CHigherOrderDistanceField::EvaluateAt(const float p[3], float& value) const
{
    // The point is expected in the shifted frame. On a false answer value is left untouched.
    if (m_volume.empty())
        return false;
    int cell[3];
    float t[3];
    for (int a = 0; a < 3; ++a)
    {
        // Position in units of cell centres: with 13 cells over 0.5..12.5, a coordinate of 3.25
        // gives 2.75, hence cell 2 and weight 0.75 for cell 3. At 12.5 the cell is held at 11 and
        // the weight is 1, so the upper neighbour always exists.
        const float u = (p[a] - m_inner[2 * a]) * static_cast<float>(m_counts[a] - 1) /
                        (m_inner[2 * a + 1] - m_inner[2 * a]);
        cell[a] = std::clamp(static_cast<int>(std::isfinite(u) ? std::clamp(u, -1.0f, 2000.0f) : 0.0f), 0,
                             m_counts[a] - 2);
        // The weight is not clamped, so a point outside the inner box extrapolates from the two
        // nearest cells.
        t[a] = u - static_cast<float>(cell[a]);
    }
    // Along x for the four (j, k) pairs, then along y, then along z: P(i + 1) t + P(i) (1 - t).
    CBlend alongX[2][2];
    // Coefficients are blended rather than values, which works because all the polynomials take
    // the same shifted coordinates; the result is then evaluated once.
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < 2; ++b)
        {
            alongX[b][c].AddScaled(CBlend::Of(GetItem(cell[0] + 1, cell[1] + b, cell[2] + c).polynomial),
                                   t[0]);
            alongX[b][c].AddScaled(CBlend::Of(GetItem(cell[0], cell[1] + b, cell[2] + c).polynomial),
                                   1 - t[0]);
        }
    CBlend alongY[2];
    for (int c = 0; c < 2; ++c)
    {
        alongY[c].AddScaled(alongX[1][c], t[1]);
        alongY[c].AddScaled(alongX[0][c], 1 - t[1]);
    }
    CBlend result;
    result.AddScaled(alongY[1], t[2]);
    result.AddScaled(alongY[0], 1 - t[2]);
    // One cell without a polynomial among those with a non-zero weight is enough to leave the
    // point undefined.
    if (result.undefined || result.size == 0)
        return false;
    value = result.Evaluate(p[0], p[1], p[2]);
    return true;
}

CHigherOrderDistanceField::CScalarFieldResult
CHigherOrderDistanceField::ConvertToScalarField(const std::string& path, const CProgressManager& progress,
                                                int nx, int ny, int nz) const
{
    CScalarFieldResult result;
    nx = std::max(nx, 1);
    ny = std::max(ny, 1);
    nz = std::max(nz, 1);
    const int counts[3] = {nx, ny, nz};
    float step[3];
    // The samples run from end to end of the inner box: 25 samples over a length of 12 are 0.5
    // apart. A single sample sits at the low end.
    for (int a = 0; a < 3; ++a)
        step[a] =
            counts[a] > 1 ? (m_inner[2 * a + 1] - m_inner[2 * a]) / static_cast<float>(counts[a] - 1) : 0.0f;
    // The cast on the first factor makes the whole product std::size_t, so large grids do not
    // overflow int.
    const std::size_t count = static_cast<std::size_t>(nx) * ny * nz;
    std::vector<std::uint8_t> bytes;
    try
    {
        // A header of 32 bytes precedes four bytes per sample: 25 samples along each axis make 32
        // + 62500 = 62532 bytes.
        bytes.resize(32 + 4 * count);
    }
    catch (const std::bad_alloc&)
    {
        result.error = "There is not enough memory for the scalar field.";
        return result;
    }
    progress.SetText("Converting to scalar field");
    bool anyDefined = false;
    float* values = reinterpret_cast<float*>(bytes.data() + 32);
    for (int k = 0; k < nz; ++k)
    {
        if (!progress.SetProgress(k, nz))
        {
            // The file is written only after the loops, so a cancelled conversion leaves the path
            // untouched.
            result.cancelled = true;
            return result;
        }
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
            {
                const float p[3] = {m_inner[0] + static_cast<float>(i) * step[0],
                                    m_inner[2] + static_cast<float>(j) * step[1],
                                    m_inner[4] + static_cast<float>(k) * step[2]};
                float value = kUndefinedValue;
                if (EvaluateAt(p, value))
                {
                    // The first defined value starts the range; undefined samples are stored as
                    // kUndefinedValue but never widen it.
                    result.minimum = anyDefined ? std::min(result.minimum, value) : value;
                    result.maximum = anyDefined ? std::max(result.maximum, value) : value;
                    anyDefined = true;
                }
                else
                    value = kUndefinedValue;
                // Samples are stored with x running fastest, then y, then z.
                std::memcpy(
                    &values[i + static_cast<std::size_t>(nx) * (j + static_cast<std::size_t>(ny) * k)],
                    &value, 4);
            }
    }
    if (!anyDefined)
        result.minimum = result.maximum = kUndefinedValue;
    char text[96];
    std::snprintf(text, sizeof text, "Min: %1.8g  Max: %1.8g", result.minimum, result.maximum);
    result.rangeText = text;
    const std::uint32_t header[5] = {257u, 1u, static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(ny),
                                     static_cast<std::uint32_t>(nz)};
    // The extents are those of the inner box, which the samples span. The origin is not stored, so
    // the mesh's own position cannot be recovered from the file.
    const float size[3] = {m_inner[1] - m_inner[0], m_inner[3] - m_inner[2], m_inner[5] - m_inner[4]};
    std::memcpy(bytes.data(), header, 20);
    std::memcpy(bytes.data() + 20, size, 12);
    result.written = WriteWholeFile(path, bytes, result.error);
    progress.SetProgress(nz, nz);
    return result;
}
