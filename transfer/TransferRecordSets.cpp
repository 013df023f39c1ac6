/*
 * Turns meshes and point lists into display records and puts them into the caller's record set.
 * Each of the three builders first makes its mesh entries through MeshEntry, which picks the
 * vertex colours, and then adds its point and link records, if it has them. Byte colours are
 * scaled to the range 0 to 1 on the way. The builders never clear the set, so whatever the caller
 * already put there is not removed here.
 */
#include "transfer/TransferRecordSets.h"

#include "blobs/CLandmarkRecordSet.h"

#include "toolbox/CMesh.h"

namespace
{

// Link ends carry the vertex code too, so the code alone does not tell them from mesh vertices.
constexpr std::int32_t kVertexCode = 3;
constexpr std::int32_t kTriangleCode = 1;
constexpr std::int32_t kPointCode = 7;
constexpr std::int32_t kComparisonPointCode = 6;

CRecordHeader Header(float r, float g, float b, float alpha)
{
    CRecordHeader header;
    header.red = r;
    header.green = g;
    header.blue = b;
    header.alpha = alpha;
    return header;
}

CPointRecord Point(const CRecordHeader& header, const Toolbox::CPoint<float>& p, std::int32_t code)
{
    return CPointRecord{header, p.x, p.y, p.z, code};
}

// A mesh entry; tint null takes each vertex's own colour, grey when greyValue >= 0.
CMeshRecord MeshEntry(const CMesh& mesh, const float* tint, float alpha, float greyValue)
{
    CMeshRecord record;
    record.header = Header(0, 0, 0, alpha);
    record.vertices.reserve(static_cast<std::size_t>(mesh.GetVertexCount()));
    // Vertex colours are read only when a colour set exists; without tint, grey or colours a
    // vertex stays black with the alpha passed in.
    const bool coloured = mesh.GetColorSetCount() > 0;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        CRecordHeader header = Header(0, 0, 0, alpha);
        // A tint wins over grey, and grey over the mesh's own colours. Only the tinted case uses
        // the alpha argument; the other two are opaque.
        if (tint != nullptr)
            header = Header(tint[0], tint[1], tint[2], alpha);
        else if (greyValue >= 0)
            header = Header(greyValue, greyValue, greyValue, 1);
        else if (coloured)
        {
            const std::uint8_t* c = mesh.GetVertexColor(i);
            header = Header(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1);
        }
        // One record per vertex in mesh order, skipping none, because the triangles below refer to
        // vertices by these same indices.
        record.vertices.push_back(Point(header, mesh.GetVertex(i), kVertexCode));
    }
    record.triangles.reserve(static_cast<std::size_t>(mesh.GetTriangleCount()));
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        record.triangles.push_back(CTriangleRecord{
            Header(0, 0, 0, 1), {tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)}, kTriangleCode});
    }
    return record;
}

// The two tints swap red and green and share their blue value.
const float kTemplateTint[3] = {0.8745f, 0.6763f, 0.7552f};
const float kTargetTint[3] = {0.6763f, 0.8745f, 0.7552f};

} // namespace

void BuildMeshPointsRecordSet(CLandmarkRecordSet& set, const CMesh& mesh,
                              const std::vector<std::vector<Toolbox::CPoint<float>>>& pointLists,
                              const std::vector<std::vector<TransferColour>>& colourLists, bool grey)
{
    // The -1 switches grey off, since MeshEntry takes only values from 0 up as a grey level.
    set.AddToArray6(MeshEntry(mesh, nullptr, 1, grey ? 125.0f / 255.0f : -1));
    for (std::size_t k = 0; k < pointLists.size(); ++k)
        for (std::size_t i = 0; i < pointLists[k].size(); ++i)
        {
            TransferColour c{0, 0, 0};
            // Both indices are checked, so a missing or short colour list leaves its remaining
            // points black: with 5 points and 3 colours, points 3 and 4 are black.
            if (k < colourLists.size() && i < colourLists[k].size())
                c = colourLists[k][i];
            set.AppendRecord(
                Point(Header(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1), pointLists[k][i], kPointCode));
        }
}

void BuildBothMeshesRecordSet(CLandmarkRecordSet& set, const CMesh& templateSide, const CMesh& targetSide)
{
    set.AddToArray6(MeshEntry(templateSide, kTemplateTint, 1.0f, -1));
    set.AddToArray6(MeshEntry(targetSide, kTargetTint, 0.35f, -1));
}

void BuildComparisonRecordSet(CLandmarkRecordSet& set, const CMesh& templateSide, const CMesh& targetSide,
                              const std::vector<Toolbox::CPoint<float>>& starts,
                              const std::vector<Toolbox::CPoint<float>>& ends,
                              const std::vector<Toolbox::CPoint<float>>& pointsA,
                              const std::vector<Toolbox::CPoint<float>>& pointsB)
{
    set.AddToArray6(MeshEntry(templateSide, kTemplateTint, 0.8f, -1));
    set.AddToArray6(MeshEntry(targetSide, kTargetTint, 0.32f, -1));
    for (const auto& p : starts)
        set.AppendRecord(Point(Header(0.5f, 0.5f, 0.5f, 1), p, kComparisonPointCode));
    for (const auto& p : pointsA)
        set.AppendRecord(Point(Header(75 / 255.0f, 0, 130 / 255.0f, 1), p, kComparisonPointCode));
    for (const auto& p : pointsB)
        set.AppendRecord(Point(Header(176 / 255.0f, 23 / 255.0f, 31 / 255.0f, 1), p, kComparisonPointCode));
    // Only indices present in both lists are linked: 5 starts and 3 ends give 3 links, though all
    // 5 starts still appear as points.
    const std::size_t links = std::min(starts.size(), ends.size());
    for (std::size_t j = 0; j < links; ++j)
    {
        CTwoPointRecord link;
        link.header = Header(0.5f, 0, 0, 1);
        link.first = Point(Header(0, 0, 0, 1), starts[j], kVertexCode);
        link.second = Point(Header(0, 0, 0, 1), ends[j], kVertexCode);
        set.twoPoints.push_back(link);
    }
}
