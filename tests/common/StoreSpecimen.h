#pragma once

// Puts a specimen into a project as the program's panes do: a model item is imported from an empty PLY
// without landmarks, then its mesh and landmarks are stored into it.
#include "landmarks/CLandmarkData.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Stores mesh and landmarks as the model "name" under the group parent (0: the top group). Returns the new
// item's id; a step that fails is a test failure (the id is 0 when the import itself failed).
inline int StoreSpecimen(CModelDatabase& database, const std::string& name, const CMesh& mesh,
                         const CLandmarkData& landmarks, int parent = 0)
{
    Toolbox::CMemoryFile meshFile, landmarkFile;
    const std::string empty = "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n";
    meshFile.Assign(empty.data(), empty.size());
    meshFile.Seek(0, Toolbox::CGenericFile::kSeekEnd);
    CLandmarkData().Write(landmarkFile);
    CImportQuestions questions;
    int id = 0;
    EXPECT_TRUE(database.ImportModel(meshFile, landmarkFile, name, ".ply", parent, questions, id)) << name;
    if (id == 0)
        return 0;
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    EXPECT_TRUE(storage->SaveMesh(mesh)) << name;
    EXPECT_TRUE(storage->WriteLandmarks(landmarks)) << name;
    return id;
}

// The landmarks stored for item id, named after the item as correspondences find them; a read that fails is
// a test failure.
inline CLandmarkData ReadStoredLandmarks(CModelDatabase& database, int id)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    CLandmarkData data;
    bool newer = false;
    EXPECT_TRUE(storage && storage->ReadLandmarks(data, newer)) << id;
    data.SetModelName(database.GetItem(id).GetName());
    return data;
}
