/*
 * Turns the point lists kept from one slide into record sets for viewing: a mesh, the landmarks as
 * points and their directions as short segments. WriteSlidingDiagnostics pairs three landmark
 * lists with their direction lists, asks for a path per pair, and has MakeSlidingRecordSet build a
 * set where there is one. The mesh gives triangles and colours while the positions come from a
 * separate point set, so both are joined by vertex index.
 */
#include "morphometrics/SlidingRecordSets.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/DiagnosticsFile.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
CPointRecord ToRecord(const CSlidingPointRecord& p)
{
    CPointRecord record;
    record.x = p.x;
    record.y = p.y;
    record.z = p.z;
    record.c = p.c;
    return record;
}

CMeshRecord MakeMeshRecord(const CMesh& mesh, const CSimplePointSet& vertices)
{
    CMeshRecord record;
    // The current colour set may be negative or past the last set; the vertices then keep the
    // record's default colour.
    const bool coloured =
        mesh.GetCurrentColorSet() >= 0 && mesh.GetCurrentColorSet() < mesh.GetColorSetCount();
    // The smaller count bounds the loop, so neither the mesh's colours nor the positions are read
    // past their end.
    const int count = std::min(mesh.GetVertexCount(), vertices.GetCount());
    record.vertices.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        CPointRecord& v = record.vertices[static_cast<std::size_t>(i)];
        const Toolbox::CPoint<float>& p = *vertices.GetPoint(i);
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        if (coloured)
        {
            const std::uint8_t* rgb = mesh.GetVertexColor(i);
            // Bytes 0 to 255 become 0 to 1, so 51 is stored as 0.2.
            v.header.red = rgb[0] / 255.0f;
            v.header.green = rgb[1] / 255.0f;
            v.header.blue = rgb[2] / 255.0f;
        }
    }
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        CTriangleRecord triangle;
        triangle.vertices = {tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)};
        record.triangles.push_back(triangle);
    }
    return record;
}
} // namespace

CLandmarkRecordSet MakeSlidingRecordSet(const CMesh& mesh, const CSimplePointSet& vertices,
                                        const std::vector<CSlidingPointRecord>& landmarks,
                                        const std::vector<CSlidingPointRecord>& directions)
{
    CLandmarkRecordSet set;
    set.meshes.push_back(MakeMeshRecord(mesh, vertices));
    for (std::size_t i = 0; i < landmarks.size(); ++i)
    {
        const CPointRecord point = ToRecord(landmarks[i]);
        set.points.push_back(point);
        float dx = 0, dy = 0, dz = 0;
        if (i < directions.size())
        {
            dx = directions[i].x;
            dy = directions[i].y;
            dz = directions[i].z;
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            // A zero direction is left alone, as scaling it would divide by zero; both its
            // segments then end on the landmark. Otherwise (0, 3, 4) has length 5 and factor
            // 0.002, which gives (0, 0.006, 0.008).
            if (length > 0 && std::isfinite(length))
            {
                dx *= 0.01f / length;
                dy *= 0.01f / length;
                dz *= 0.01f / length;
            }
        }
        // The plus segment comes first, so landmark i owns segments 2i and 2i + 1.
        for (const float sense : {1.0f, -1.0f})
        {
            CTwoPointRecord segment;
            segment.header.alpha = 0.5f;
            segment.first = point;
            segment.second = point;
            segment.second.x += sense * dx;
            segment.second.y += sense * dy;
            segment.second.z += sense * dz;
            set.segments.push_back(segment);
        }
    }
    return set;
}

void WriteSlidingDiagnostics(const CMesh& mesh, const CSimplePointSet& vertices, const CSlidingSpec& spec,
                             const std::vector<CSlidingPointRecord>& updatedNormals, int k, int step,
                             int pass)
{
    // For k 2, step 5 and pass 1 the stem is "2_5_1_", so the first file is "2_5_1_begin.comp".
    const std::string stem =
        std::to_string(k) + "_" + std::to_string(step) + "_" + std::to_string(pass) + "_";
    const auto& lists = spec.diagnostics;
    const struct
    {
        const char* name;
        const std::vector<CSlidingPointRecord>& landmarks;
        const std::vector<CSlidingPointRecord>& directions;
    } files[] = {
        {"begin.comp", lists[CSlidingSpec::LandmarksBefore], lists[CSlidingSpec::DirectionsBefore]},
        {"unprojected.comp", lists[CSlidingSpec::SlidUnprojected],
         lists[CSlidingSpec::DirectionsUnprojected]},
        {"end.comp", lists[CSlidingSpec::LandmarksAfter], updatedNormals},
    };
    // The path is asked for before the set is built, so no mesh is copied when there is nowhere to
    // write.
    for (const auto& file : files)
        if (const auto path = Toolbox::DiagnosticsFile(stem + file.name))
            MakeSlidingRecordSet(mesh, vertices, file.landmarks, file.directions).SaveFile(path->string());
}
