// A study's own export merged back into it, on the bunny scans of tests/data/average-peg (single points,
// curves, patches and flexible patches paired with the atlas): the merge adds no landmark, makes no group
// and changes no specimen's landmarks, beside the atlas and its moved copy and with an inside-out copy of
// the moved scan among them; also when the .dta comes back as a spreadsheet saves it, or was written
// without the row names.

#include "ScanAverage.h"

#include "morphometrics/ExportPointExtraction.h"
#include "morphometrics/TraceSpecimenSamples.h"

#include "project/CExportParameters.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CMeshNameWeight.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/RunExport.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CProgressManager.h"
#include "toolbox/StreamTestSupport.h"

#include "common/StoreSpecimen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using CMeshBlend::CMeshDatabase;
using CMeshBlend::CMeshNameWeight;

namespace
{

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";
const std::string kAtlas = "lapin_atlas_été";
const std::string kMoved = "lapin_déplacé";
const std::string kInsideOut = "inv";

class ExportMergedBackTest : public testing::Test
{
protected:
    // Imports the atlas and the moved scan, with insideOut also a copy of the moved scan with two corners
    // of every triangle swapped ("inv", its landmarks those of the moved scan) paired with the atlas as
    // the moved scan is.
    void MakeStudy(bool insideOut)
    {
        root = folder.File(insideOut ? "insideout/" : "pair/");
        path = root + "study.tess";
        const std::string scans = root + "scans/";
        std::filesystem::create_directories(scans);
        for (const std::string& title : {kAtlas, kMoved})
            for (const char* extension : {".ply", ".ply.corr"})
                std::filesystem::copy_file(kScans + title + extension, scans + title + extension);
        if (insideOut)
        {
            std::unique_ptr<CMeshNameWeight> moved(CMeshNameWeight::Create(kScans, kMoved + ".ply", 1));
            CMesh mesh;
            ASSERT_TRUE(moved->LoadMesh(mesh));
            std::unique_ptr<CMeshNameWeight> copy(CMeshNameWeight::Create(scans, kInsideOut + ".ply", 1));
            ASSERT_TRUE(copy->SaveMesh(ScanAverage::TurnTriangles(mesh, [](int) { return true; })));
            std::filesystem::copy_file(kScans + kMoved + ".ply.corr", scans + kInsideOut + ".ply.corr");
        }
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
        for (const std::string& title : {kAtlas, kMoved, kInsideOut})
        {
            if (title == kInsideOut && !insideOut)
                continue;
            CImportQuestions questions;
            int id = 0;
            ASSERT_TRUE(database.ImportFile(scans + title + ".ply", 0, questions, id)) << title;
            specimens.push_back(id);
        }
        if (insideOut)
        {
            CLandmarkData atlas = Read(specimens[0]);
            const int moved = atlas.FindCorrespondence(kMoved);
            ASSERT_GE(moved, 0);
            const COneWayCurveCorrespondence pairing = *atlas.GetCorrespondence(moved);
            atlas.SelectCorrespondence(kInsideOut);
            *atlas.GetActiveCorrespondence() = pairing;
            atlas.GetActiveCorrespondence()->SetNameB(kInsideOut);
            Write(specimens[0], atlas);
            // The copy's landmark file is the moved scan's: its pairings become the copy's own.
            CLandmarkData copy = Read(specimens[2]);
            for (int i = 0; i < copy.GetNumberOfCorrespondences(); ++i)
                copy.GetCorrespondence(i)->SetNameA(kInsideOut);
            Write(specimens[2], copy);
        }
    }

    CLandmarkData Read(int id) { return ReadStoredLandmarks(database, id); }

    // The items of the project, the rooms of deleted ones left out.
    std::size_t Items() const
    {
        std::size_t count = 0;
        for (const auto& item : database.GetItems())
            count += item->GetType() != CModelDatabase::kTypeHole ? 1 : 0;
        return count;
    }

    void Write(int id, const CLandmarkData& data)
    {
        std::unique_ptr<CMeshDatabase> storage(CMeshDatabase::Create(id, &database));
        ASSERT_TRUE(storage->WriteLandmarks(data));
    }

    // Exports every specimen with every atlas primitive to "inv.dta" and one ".pts" file per specimen, as
    // the Export dialog does; the folder written.
    std::string Export()
    {
        const std::string out = root + "out/";
        std::filesystem::create_directories(out);
        CExportParameters p;
        p.database = &database;
        p.folder = out;
        p.ntsysFileName = "inv.dta";
        p.atlasId = specimens[0];
        for (const int code : {CExportParameters::kNtsys, CExportParameters::kPoints})
            for (const int id : specimens)
                p.jobs.emplace_back(code, id);
        p.questions.report = [this](const std::string& text) { messages.push_back(text); };
        p.extractPoints = MakeExportPointExtraction(nullptr, true, progress, false, p.questions.report);
        EXPECT_TRUE(RunExport(p)) << testing::PrintToString(messages);
        return out;
    }

    StreamTest::TempFolder folder;
    std::string root, path;
    CModelDatabase database;
    std::vector<int> specimens; // the atlas first
    CProgressManager progress;
    std::vector<std::string> messages;
};

// Every landmark point and single point of data, for comparison.
std::vector<std::string> Landmarks(const CLandmarkData& data)
{
    std::vector<std::string> rows;
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
    {
        const Toolbox::CPoint<float>& p = data.GetPoint(i).position;
        rows.push_back(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
    }
    for (int s = 0; s < data.GetNumberOfSinglePoints(); ++s)
        rows.push_back("single " + std::to_string(data.GetSinglePoint(s).GetPointIndex()));
    return rows;
}

// A row of three values as the export writes it.
std::string FormatRow(double x, double y, double z)
{
    char row[128];
    std::snprintf(row, sizeof row, "  % 1.7e  % 1.7e  % 1.7e", x, y, z);
    return row;
}

// Writes the .dta at from to to without the row names ("'Rows:" comment), or without any comment line
// (bare); with spreadsheet as a spreadsheet saves it: every comment dropped, every value with 6
// significant digits, CRLF line ends and, unless keepLabels, the label of the moved scan changed to
// "lapin_copie". moveRow - a row of the moved scan (counted from 1) whose x is moved by 0.01, or 0.
void Rewrite(const std::string& from, const std::string& to, bool spreadsheet, bool bare = false,
             bool keepLabels = false, int moveRow = 0)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    std::string line;
    int blocks = 0, row = 0;
    bool labelsRead = false;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("'Rows:", 0) == 0 || ((spreadsheet || bare) && line.rfind('\'', 0) == 0))
            continue;
        // The moved scan's block is the second after the labels: its rows follow the second empty line
        // after them.
        blocks += line.empty() && labelsRead ? 1 : 0;
        labelsRead = labelsRead || line == kMoved;
        row = line.empty() ? 0 : row + 1;
        if (moveRow != 0 && blocks == 2 && row == moveRow)
        {
            std::istringstream words(line);
            double x = 0, y = 0, z = 0;
            words >> x >> y >> z;
            line = FormatRow(x + 0.01, y, z);
        }
        if (spreadsheet)
        {
            if (line == kMoved && !keepLabels)
                line = "lapin_copie";
            std::istringstream words(line);
            std::string word, rewritten;
            while (words >> word)
            {
                char* end = nullptr;
                const double value = std::strtod(word.c_str(), &end);
                if (*end == '\0' && word.find_first_of(".e") != std::string::npos)
                {
                    char text[32];
                    std::snprintf(text, sizeof text, "%.6g", value);
                    word = text;
                }
                rewritten += (rewritten.empty() ? "" : "\t") + word;
            }
            line = rewritten.empty() ? line : rewritten;
        }
        out << line << (spreadsheet ? "\r\n" : "\n");
    }
}

} // namespace

TEST_F(ExportMergedBackTest, TheStudysOwnExportMergedBackAddsNothingAndMakesNoGroup)
{
    for (const bool insideOut : {false, true})
    {
        SCOPED_TRACE(insideOut ? "with an inside-out copy" : "the plain pair");
        database.Close();
        specimens.clear();
        MakeStudy(insideOut);
        const std::string out = Export();
        std::vector<std::vector<std::string>> before;
        for (const int id : specimens)
            before.push_back(Landmarks(Read(id)));
        const std::size_t items = Items();
        // Without row names the samples are told by their places on the traced curves and patches.
        Rewrite(out + "inv.dta", out + "old.dta", false);
        Rewrite(out + "inv.dta", out + "saved.dta", true);
        for (const std::string& file : {std::string("inv.dta"), kMoved + ".pts", kAtlas + ".pts",
                                        std::string("old.dta"), std::string("saved.dta")})
        {
            SCOPED_TRACE(file);
            CImportQuestions merge;
            merge.mergeAnswer = CImportQuestions::kMerge;
            merge.traceSamples = [this](int item) { return TraceSpecimenSamples(database, item); };
            int group = 0;
            ASSERT_TRUE(database.ImportFile(out + file, 0, merge, group, "9999"));
            EXPECT_EQ(0, group);
            // The spreadsheet's changed label is a specimen of its own; nothing else is made.
            const bool renamed = file == "saved.dta";
            EXPECT_EQ(renamed, database.FindItem("lapin_copie", 0, false) != 0);
            if (!renamed)
            {
                EXPECT_EQ(items, Items()) << "an item was made";
            }
            EXPECT_EQ(0, database.FindItem(file, 0, false));
            for (std::size_t k = 0; k < specimens.size(); ++k)
                EXPECT_EQ(before[k], Landmarks(Read(specimens[k])))
                    << database.GetItem(specimens[k]).GetName();
            // The note says the samples of curves and patches were left out, and adds no landmark.
            const std::string said = testing::PrintToString(merge.messages);
            EXPECT_NE(std::string::npos, said.find("samples of curves and patches")) << said;
            EXPECT_EQ(std::string::npos, said.find("kept the stored landmarks and added")) << said;
        }
    }
}

// A sample row of the moved scan's own .pts changed by a little or by far more than the scan's height
// (0.15): the merge stores nothing, says which row of which curve lies how far off its traced sample and
// that it was not stored, never counts it among the samples it left out, and leaves the project file's
// bytes as they were.
TEST_F(ExportMergedBackTest, AChangedSampleRowIsSaidNeverDroppedAsASample)
{
    MakeStudy(false);
    const std::string out = Export();
    const std::string exported = out + kMoved + ".pts";
    std::stringstream text;
    text << std::ifstream(exported, std::ios::binary).rdbuf();
    const std::string rows = text.str();
    const std::size_t at = rows.find("\nC001-005 ");
    ASSERT_NE(std::string::npos, at) << rows;
    const std::size_t end = rows.find('\r', at + 1);
    std::istringstream words(rows.substr(at + 1, end - at - 1));
    std::string name;
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(words >> name >> x >> y >> z);
    database.Close();
    const auto bytes = [this] { return StreamTest::ReadRawFile(path); };
    const auto before = bytes();
    ASSERT_TRUE(database.Open(path));
    const CLandmarkData held = Read(specimens[1]);
    for (const double by : {1e-3, 1e-2, 3e-2, 1.0})
    {
        SCOPED_TRACE(by);
        char row[128];
        std::snprintf(row, sizeof row, "C001-005 % 1.7e % 1.7e % 1.7e", x + by, y, z);
        const std::string file = out + "edited/" + kMoved + ".pts";
        std::filesystem::create_directories(out + "edited");
        std::ofstream(file, std::ios::binary) << rows.substr(0, at + 1) + row + rows.substr(end);
        CImportQuestions merge;
        merge.mergeAnswer = CImportQuestions::kMerge;
        merge.traceSamples = [this](int item) { return TraceSpecimenSamples(database, item); };
        int group = 0;
        ASSERT_TRUE(database.ImportFile(file, 0, merge, group, "9999"));
        const std::string said = testing::PrintToString(merge.messages);
        char distance[32];
        std::snprintf(distance, sizeof distance, "%.3g", by);
        EXPECT_NE(std::string::npos, said.find(kMoved + ": row C001-005 (curve 1, sample 5) lies " +
                                               distance + " from the traced sample"))
            << said;
        EXPECT_NE(std::string::npos, said.find("the merge did not store these rows")) << said;
        EXPECT_NE(std::string::npos, said.find("The merge added nothing")) << said;
        EXPECT_EQ(Landmarks(held), Landmarks(Read(specimens[1])));
        database.Close();
        EXPECT_EQ(before, bytes()) << "the project file changed";
        ASSERT_TRUE(database.Open(path));
    }
}

// The moved scan holding a curve of its own that the atlas does not pair, so that the export writes only
// the atlas's samples while the scan traces one curve more: its .dta without any comment line (no row
// names), as written and as a spreadsheet saves it, leaves the sample rows out by their values as the file
// with row names does and adds nothing; a sample row moved by 0.01 is said with its row and sample and
// not stored.
TEST_F(ExportMergedBackTest, SampleRowsAreKnownByTheirValuesWithoutRowNames)
{
    MakeStudy(false);
    {
        CLandmarkData moved = Read(specimens[1]);
        moved.AddCurve(moved.GetSinglePoint(0).GetPointIndex(), moved.GetSinglePoint(2).GetPointIndex(),
                       moved.GetSinglePoint(4).GetPointIndex());
        Write(specimens[1], moved);
    }
    const std::string out = Export();
    std::vector<std::vector<std::string>> before;
    for (const int id : specimens)
        before.push_back(Landmarks(Read(id)));
    const struct
    {
        const char* file;
        bool spreadsheet;
        int moveRow;
        const char* said;
    } cases[] = {
        {"bare.dta", false, 0, "left them out of \"lapin_atlas_été\" and \"lapin_déplacé\""},
        {"sheet.dta", true, 0, "left them out of \"lapin_atlas_été\" and \"lapin_déplacé\""},
        {"moved.dta", false, 11,
         "lapin_déplacé: row 11 (curve 1, sample 5) lies 0.01 from the traced sample"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        Rewrite(out + "inv.dta", out + c.file, c.spreadsheet, true, true, c.moveRow);
        CImportQuestions merge;
        merge.mergeAnswer = CImportQuestions::kMerge;
        merge.traceSamples = [this](int item) { return TraceSpecimenSamples(database, item); };
        int group = 0;
        ASSERT_TRUE(database.ImportFile(out + c.file, 0, merge, group, "9999"));
        const std::string said = testing::PrintToString(merge.messages);
        EXPECT_NE(std::string::npos, said.find(c.said)) << said;
        EXPECT_NE(std::string::npos, said.find("The merge added nothing")) << said;
        for (std::size_t k = 0; k < specimens.size(); ++k)
            EXPECT_EQ(before[k], Landmarks(Read(specimens[k]))) << database.GetItem(specimens[k]).GetName();
    }
    // Replace stores the rows of samples as single points, and says so of each specimen.
    CImportQuestions replace;
    replace.mergeAnswer = CImportQuestions::kReplace;
    replace.traceSamples = [this](int item) { return TraceSpecimenSamples(database, item); };
    int group = 0;
    ASSERT_TRUE(database.ImportFile(out + "bare.dta", 0, replace, group, "9999"));
    const std::string said = testing::PrintToString(replace.messages);
    EXPECT_NE(std::string::npos,
              said.find("lapin_déplacé: 1 pairing, 2 curves and 2 patches; the file's 35 rows of "
                        "curve and patch samples (rows 7 to 41) are stored as single points"))
        << said;
    EXPECT_EQ(41, Read(specimens[1]).GetNumberOfSinglePoints());
}
