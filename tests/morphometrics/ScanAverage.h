#pragma once

// The bunny scan of the test data, copies of it open at the base, and the species average of specimens
// written as files into a folder, for the tests of averages of real scans.

#include "fields/ComputeSpeciesAverage.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"
#include "project/CMeshName.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ScanAverage
{

inline CMesh LoadBunny()
{
    CMesh mesh;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", mesh, CProgressManager(), error))
        << error;
    return mesh;
}

// The vertices of mesh (unused or not) with the given triangles, without colours as a scan.
inline CMesh WithTriangles(const CMesh& mesh, const std::vector<std::array<int, 3>>& kept)
{
    CMesh result;
    result.Allocate(mesh.GetVertexCount(), static_cast<int>(kept.size()));
    result.SetColored(false); // a scan without colours, as the source
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        result.GetVertex(v) = mesh.GetVertex(v);
    for (std::size_t t = 0; t < kept.size(); ++t)
        for (int k = 0; k < 3; ++k)
            result.GetTriangle(static_cast<int>(t)).SetCorner(k, &result.GetKnot(kept[t][k]));
    return result;
}

// The mesh less the triangles whose corner positions drop answers true for, every vertex kept (unused or
// not), without colours as a scan.
template <typename Drop> CMesh KeepTriangles(const CMesh& mesh, Drop drop)
{
    std::vector<std::array<int, 3>> kept;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        if (!drop(mesh.GetVertex(tri.GetVertex(0)), mesh.GetVertex(tri.GetVertex(1)),
                  mesh.GetVertex(tri.GetVertex(2))))
            kept.push_back({tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)});
    }
    return WithTriangles(mesh, kept);
}

// The mesh with the corners of the triangles turn answers true for (by index) in reverse order: those
// triangles face the other way.
template <typename Turn> CMesh TurnTriangles(const CMesh& mesh, Turn turn)
{
    std::vector<std::array<int, 3>> corners;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        if (turn(t))
            corners.push_back({tri.GetVertex(0), tri.GetVertex(2), tri.GetVertex(1)});
        else
            corners.push_back({tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)});
    }
    return WithTriangles(mesh, corners);
}

using Corner = Toolbox::CPoint<float>;

// Reads the scan folder + name and its landmark file into specimen, its landmarks named as the file;
// returns the scan, the specimen's mesh left for the caller to cut.
inline CMesh LoadSpecimen(const std::string& folder, const std::string& name, CMeshBlend::CMeshData& specimen)
{
    std::unique_ptr<CMeshBlend::CMeshName> source(CMeshBlend::CMeshName::Create(folder, name));
    CMesh mesh;
    bool newer = false;
    EXPECT_TRUE(source->LoadMesh(mesh)) << name;
    EXPECT_TRUE(source->ReadLandmarks(specimen.GetLandmarks(), newer)) << name;
    specimen.GetLandmarks().SetModelName(name);
    return mesh;
}

// The mesh less its triangles whose corners all lie below height y: a scan open at its base.
inline CMesh OpenBelow(const CMesh& mesh, float y)
{
    return KeepTriangles(mesh, [y](const Corner& a, const Corner& b, const Corner& c)
                         { return a.y < y && b.y < y && c.y < y; });
}

// The mesh less its triangles with a corner within radius of one of the centres: holes punched in it.
inline CMesh Punch(const CMesh& mesh, const std::vector<Corner>& centres, float radius)
{
    return KeepTriangles(mesh,
                         [&](const Corner& a, const Corner& b, const Corner& c)
                         {
                             for (const Corner& centre : centres)
                                 if ((a - centre).Length() < radius || (b - centre).Length() < radius ||
                                     (c - centre).Length() < radius)
                                     return true;
                             return false;
                         });
}

// Averages the specimens the list names (the atlas first) at the resolution as the Species Average dialog
// does, expecting success; the work files go to folder + "work/", the average to folder + "average.ply".
// messages, when given, receives the reports. atlasAveraged false: the atlas only aligns and frames the
// others' average.
inline CMesh AverageList(CMeshBlend::CMeshList& list, const std::string& folder, int resolution,
                         std::string* reports = nullptr, bool atlasAveraged = true)
{
    std::filesystem::remove_all(folder + "work/");
    std::filesystem::create_directories(folder + "work/");
    CSpeciesAverageInput input;
    input.specimens = &list;
    input.folder = folder + "work/";
    input.resolution = resolution;
    input.atlasAveraged = atlasAveraged;
    input.plyPath = folder + "average.ply";
    CAlignmentOptions options;
    std::string messages;
    options.report = [&](const std::string& text) { messages += text; };
    CMesh average;
    std::string written;
    EXPECT_EQ(CSpeciesAverageResult::Done,
              ComputeSpeciesAverage(input, CProgressManager(), CProgressManager(), average, written, options))
        << messages;
    if (reports)
        *reports = messages;
    return average;
}

// Writes the specimens (the atlas first) as files into folder and averages them (AverageList).
inline CMesh Average(std::vector<CMeshBlend::CMeshData>& specimens, const std::string& folder, int resolution,
                     std::string* reports = nullptr, bool atlasAveraged = true)
{
    CMeshBlend::CMeshList list;
    for (CMeshBlend::CMeshData& specimen : specimens)
    {
        std::unique_ptr<CMeshBlend::CMeshName> file(
            CMeshBlend::CMeshName::Create(folder, specimen.GetLandmarks().GetModelName()));
        EXPECT_TRUE(file->SaveMesh(specimen.GetMesh()));
        EXPECT_TRUE(file->WriteLandmarks(specimen.GetLandmarks()));
        list.Add(CMeshBlend::CMeshName::Create(folder, specimen.GetLandmarks().GetModelName()));
    }
    return AverageList(list, folder, resolution, reports, atlasAveraged);
}

} // namespace ScanAverage
