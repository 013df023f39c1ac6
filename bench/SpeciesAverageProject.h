#pragma once

// The project the species-average benchmarks average: models "m0".."m<count-1>", noisy spheres of
// frequency 71 (100,820 triangles), each turned, moved and stretched a little, painted a colour of its own,
// with six landmarks paired between the first model and each other one.

#include "fields/ComputeSpeciesAverage.h"
#include "landmarks/CLandmarkData.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CMeshList.h"
#include "project/CModelDatabase.h"
#include "tests/toolbox/NoisySphere.h"
#include "toolbox/CMemoryFile.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SpeciesAverageProject
{
using Point = Toolbox::CPoint<float>;

inline CLandmarkData Landmarks(const std::string& name, const std::function<Point(const Point&)>& motion,
                               const std::vector<std::string>& others)
{
    static const float kDirections[][3] = {{1, 0, 0},        {-1, 0, 0},       {0, 0.8f, 0.6f},
                                           {0, -0.6f, 0.8f}, {0.6f, 0, -0.8f}, {0, 1, 0}};
    CLandmarkData data;
    data.SetModelName(name);
    for (const auto& d : kDirections)
    {
        CLandmarkPoint point;
        point.position = motion(Point(d[0], d[1], d[2]));
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    for (const std::string& other : others)
    {
        data.SelectCorrespondence(other);
        for (int i = 0; i < 6; ++i)
            data.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    }
    return data;
}

// Writes the project of count models into folder as "bench.tess" and returns its path.
inline std::string Make(const std::filesystem::path& folder, int count)
{
    const std::string path = (folder / "bench.tess").string();
    CModelDatabase::CreateNewFile("Bench", path);
    CModelDatabase database;
    database.Open(path);
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k)
        names.push_back("m" + std::to_string(k));
    for (int k = 0; k < count; ++k)
    {
        const float a = 0.3f * k, s = 1.0f + 0.03f * k;
        const auto motion = [=](const Point& p)
        {
            return Point(s * (std::cos(a) * p.x - std::sin(a) * p.y) + k,
                         s * (std::sin(a) * p.x + std::cos(a) * p.y), p.z);
        };
        CMesh mesh = NoisySphere::Make(71, 0.02f);
        mesh.SetColored(true);
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
        {
            mesh.GetVertex(v) = motion(mesh.GetVertex(v));
            std::uint8_t* c = mesh.GetVertexColor(v);
            c[0] = static_cast<std::uint8_t>(25 * k), c[1] = 100,
            c[2] = static_cast<std::uint8_t>(250 - 25 * k);
        }
        Toolbox::CMemoryFile meshFile;
        Toolbox::CMemoryFile landmarkFile;
        const std::string empty = "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n";
        meshFile.WriteCharArray(empty.data(), static_cast<unsigned>(empty.size()));
        CLandmarkData().Write(landmarkFile);
        CImportQuestions questions;
        int id = 0;
        database.ImportModel(meshFile, landmarkFile, names[k], ".ply", 0, questions, id);
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
        storage->SaveMesh(mesh);
        std::vector<std::string> others;
        if (k == 0)
            others.assign(names.begin() + 1, names.end());
        else
            others = {names[0]};
        storage->WriteLandmarks(Landmarks(names[k], motion, others));
    }
    database.UpdateFile();
    return path;
}
// The ids of the count models of a project Make wrote, in order.
inline std::vector<int> ModelIds(CModelDatabase& database, int count)
{
    std::vector<int> ids;
    for (int k = 0; k < count; ++k)
        ids.push_back(database.FindItem("m" + std::to_string(k), 0, false));
    return ids;
}

// The input that averages list at resolution as the dialog does, its work files in folder's "work" (made
// afresh), the average written there as "average.ply". list must outlive the input.
inline CSpeciesAverageInput Input(CMeshBlend::CMeshList& list, const std::filesystem::path& folder,
                                  int resolution)
{
    const auto work = folder / "work";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    CSpeciesAverageInput input;
    input.specimens = &list;
    input.folder = work.string() + "/";
    input.resolution = resolution;
    input.plyPath = (work / "average.ply").string();
    return input;
}

} // namespace SpeciesAverageProject
