#pragma once

// A real project for transfer runs through the plug-in host: an atlas model with single points and
// target models whose single points are paired one to one with the atlas's first ones (the pairs are
// written on both sides, as the correspondence editor leaves them).

#include "landmarks/CLandmarkData.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"

#include <memory>
#include <string>
#include <vector>

namespace TransferTestProject
{

struct Specimen
{
    std::string name;
    CMesh mesh;
    std::vector<Toolbox::CPoint<float>> points; // its single points, in order
};

inline CLandmarkData SinglePoints(const Specimen& specimen)
{
    CLandmarkData data;
    data.SetModelName(specimen.name);
    for (const auto& position : specimen.points)
    {
        CLandmarkPoint point;
        point.position = position;
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    return data;
}

inline void PairOneToOne(CLandmarkData& data, const std::string& other, std::size_t count)
{
    data.SelectCorrespondence(other);
    for (std::size_t k = 0; k < count; ++k)
        data.GetActiveCorrespondence()->SetSinglePointPair(static_cast<int>(k), static_cast<int>(k));
}

// Drops every pair of every correspondence of data: its landmarks become its own.
inline void ClearPairs(CLandmarkData& data)
{
    for (int c = 0; c < data.GetNumberOfCorrespondences(); ++c)
    {
        COneWayCurveCorrespondence& pairs = *data.GetCorrespondence(c);
        while (pairs.GetNumberOfSinglePointPairs() > 0)
            pairs.RemoveSinglePointPair(0);
        while (pairs.GetNumberOfCurvePairs() > 0)
            pairs.RemoveCurvePair(0);
        while (pairs.GetNumberOfPatchPairs() > 0)
            pairs.RemovePatchPair(0);
        while (pairs.GetNumberOfFlexiblePatchPairs() > 0)
            pairs.RemoveFlexiblePatchPair(0);
    }
}

// Imports a model named data's model name with mesh and data into database. Returns its item id, 0 when
// any step failed.
inline int AddModel(CModelDatabase& database, const CMesh& mesh, const CLandmarkData& data)
{
    Toolbox::CMemoryFile meshFile;
    Toolbox::CMemoryFile landmarkFile;
    const std::string empty = "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n";
    meshFile.WriteCharArray(empty.data(), static_cast<unsigned>(empty.size()));
    CLandmarkData().Write(landmarkFile);
    CImportQuestions questions;
    int id = 0;
    if (!database.ImportModel(meshFile, landmarkFile, data.GetModelName(), ".ply", 0, questions, id))
        return 0;
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    return storage && storage->SaveMesh(mesh) && storage->WriteLandmarks(data) ? id : 0;
}

// Adds the atlas and then each target to the open database (the atlas gets the smallest item id) and
// writes the file. Returns the item ids, atlas first; empty when anything failed.
inline std::vector<int> FillProject(CModelDatabase& database, const Specimen& atlas,
                                    const std::vector<Specimen>& targets)
{
    CLandmarkData atlasData = SinglePoints(atlas);
    for (const Specimen& target : targets)
        PairOneToOne(atlasData, target.name, target.points.size());
    std::vector<int> ids{AddModel(database, atlas.mesh, atlasData)};
    for (const Specimen& target : targets)
    {
        CLandmarkData data = SinglePoints(target);
        PairOneToOne(data, atlas.name, target.points.size());
        ids.push_back(AddModel(database, target.mesh, data));
    }
    for (const int id : ids)
        if (id == 0)
            return {};
    return database.UpdateFile() ? ids : std::vector<int>{};
}

} // namespace TransferTestProject
