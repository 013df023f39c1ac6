#pragma once

// The fixture of the import tests: a new project file open for update, files written into a temporary
// folder, and readers of what an import stored.

#include "ProjectTestSupport.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CSimplePointSet.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace ProjectTest
{

class CModelDatabaseImportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("imports", path));
        ASSERT_TRUE(database.Open(path));
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string file = folder.File(name);
        WriteRawFile(file, Bytes(text.begin(), text.end()));
        return file;
    }
    bool Import(const std::string& file, int parent, CImportQuestions& questions, int& id)
    {
        return database.ImportFile(file, parent, questions, id);
    }
    // Imports a file of that name and text into the top, with the missing-data setting missing.
    bool ImportText(const std::string& name, const std::string& text, CImportQuestions& questions,
                    const std::string& missing = "9999")
    {
        int id = 0;
        return database.ImportFile(Write(name, text), 0, questions, id, missing);
    }
    // Imports the file of that name and text and expects it refused, reported once with a message that
    // holds the piece (also the database's last error), storing nothing.
    void ExpectRefused(const std::string& name, const std::string& text, const std::string& piece)
    {
        SCOPED_TRACE(name);
        std::vector<std::string> reports;
        CImportQuestions questions;
        questions.report = [&](const std::string& report) { reports.push_back(report); };
        const std::size_t before = database.GetItems().size();
        int id = 1;
        EXPECT_FALSE(Import(Write(name, text), 0, questions, id));
        EXPECT_EQ(0, id);
        ASSERT_EQ(1u, reports.size());
        EXPECT_NE(std::string::npos, reports[0].find(piece)) << reports[0];
        EXPECT_EQ(reports[0], database.GetLastError());
        EXPECT_EQ(before, database.GetItems().size());
    }
    CLandmarkData Landmarks(int item)
    {
        Toolbox::CMemoryFile stored;
        CLandmarkData data;
        bool newer = false;
        EXPECT_TRUE(database.GetFileData(database.GetCorrespondenceItem(item, false), stored));
        EXPECT_TRUE(data.Read(stored, newer));
        return data;
    }

    TempFolder folder;
    std::string path = folder.File("imports.tess");
    CModelDatabase database;
};

inline CSimplePointSet Points(std::initializer_list<std::array<float, 3>> coordinates)
{
    CSimplePointSet points;
    for (const auto& c : coordinates)
        points.AddPoint(Toolbox::CPoint<float>(c[0], c[1], c[2]), false, 0);
    return points;
}

// Items that are not free room (a store leaves the old room of its data as a hole).
inline std::size_t CountItems(const CModelDatabase& database)
{
    return static_cast<std::size_t>(std::count_if(database.GetItems().begin(), database.GetItems().end(),
                                                  [](const auto& item)
                                                  { return item->GetType() != CModelDatabase::kTypeHole; }));
}

// The single points' positions in order; a missing landmark reads as (-1, -1, -1).
inline std::vector<std::array<float, 3>> SinglePoints(const CLandmarkData& data)
{
    std::vector<std::array<float, 3>> positions;
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
    {
        const CLandmarkPoint& point = data.GetPoint(data.GetSinglePoint(i).GetPointIndex());
        positions.push_back(point.missing
                                ? std::array<float, 3>{-1, -1, -1}
                                : std::array<float, 3>{point.position.x, point.position.y, point.position.z});
    }
    return positions;
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// n two-byte characters: 60 make a 120-byte name.
inline std::string Accents(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xC3\xA9";
    return text;
}

} // namespace ProjectTest
