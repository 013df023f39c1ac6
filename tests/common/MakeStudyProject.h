#pragma once

#include "common/PairWithTheFirst.h"
#include "common/WriteStudyDta.h"

#include "project/CImportQuestions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A project of one study imported from the NTSys file WriteStudyDta writes into folder: specimens x
// landmarks, every specimen paired with the first when paired (PairWithTheFirst).
inline void MakeStudyProject(const std::filesystem::path& folder, const std::string& path, int specimens,
                             int landmarks, bool paired)
{
    const std::string dta = (folder / "study.dta").string();
    std::string error;
    ASSERT_TRUE(WriteStudyDta(dta, specimens, landmarks, error)) << error;
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Study", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    CImportQuestions questions;
    int group = 0;
    ASSERT_TRUE(database.ImportPoints(dta, 0, questions, group));
    std::vector<int> ids;
    for (const auto& item : database.GetItems())
        if (item && item->GetType() == CModelDatabase::kTypePoints)
            ids.push_back(item->GetId());
    if (paired)
    {
        ASSERT_TRUE(PairWithTheFirst(database, ids, landmarks));
    }
    ASSERT_TRUE(database.UpdateFile());
}
