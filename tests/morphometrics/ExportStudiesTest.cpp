// Exports of studies as scientists bring them: point sets without meshes paired with an atlas, a model
// that took over a point set, a specimen without a correspondence, and targets that are the open project.

#include "morphometrics/ExportPointExtraction.h"

#include "project/CExportParameters.h"
#include "project/CExportProjectCopy.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/CNamedPointSet.h"
#include "project/CSpecimenSet.h"
#include "project/FormatExportSummary.h"
#include "project/RunExport.h"

#include "landmarks/CDimension.h"
#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveSelection.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/StreamTestSupport.h"

#include "common/StoreSpecimen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <functional>

using CMeshBlend::CMeshDatabase;

namespace
{

using Files = std::map<std::string, std::string>;
using Points = std::vector<Toolbox::CPoint<float>>;

const std::string kTrianglePly =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
    "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// A study of point sets as an NTSys or ".pts" import leaves it: "atlas", "s1" and "s2", three landmarks
// each, every specimen paired point for point with the atlas (both ways). No item has a mesh.
class ExportStudiesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
        atlas = AddPointSet("atlas", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        s1 = AddPointSet("s1", {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}});
        s2 = AddPointSet("s2", {{0, 0, 5}, {2, 0, 5}, {0, 2, 5}});
        Pair(s1);
        Pair(s2);
    }

    int AddPointSet(const std::string& name, const Points& points)
    {
        CSimplePointSet set;
        for (const auto& point : points)
            set.AddPoint(point, false, 0);
        CImportQuestions questions;
        EXPECT_TRUE(database.ImportPoints2(set, name, 0, questions));
        return database.FindItem(name, 0, false);
    }

    // A triangle mesh imported as model name, without a landmark file; its id, 0 on failure.
    int ImportTriangle(const std::string& name)
    {
        Toolbox::CMemoryFile mesh, landmarks;
        mesh.Assign(kTrianglePly.data(), kTrianglePly.size());
        mesh.Seek(0, Toolbox::CGenericFile::kSeekEnd);
        CImportQuestions questions;
        int id = 0;
        return database.ImportModel(mesh, landmarks, name, ".ply", 0, questions, id) ? id : 0;
    }

    CLandmarkData Read(int id) { return ReadStoredLandmarks(database, id); }

    void Write(int id, const CLandmarkData& data)
    {
        std::unique_ptr<CMeshDatabase> storage(CMeshDatabase::Create(id, &database));
        ASSERT_TRUE(storage->WriteLandmarks(data));
    }

    // Pairs every single point of the specimen (or those listed) with the atlas's of the same index, on
    // both sides.
    void Pair(int specimen, const std::vector<int>& only = {})
    {
        CLandmarkData own = Read(specimen);
        CLandmarkData template_ = Read(atlas);
        own.SelectCorrespondence("atlas");
        template_.SelectCorrespondence(own.GetModelName());
        for (int i = 0; i < own.GetNumberOfSinglePoints(); ++i)
        {
            if (!only.empty() && std::find(only.begin(), only.end(), i) == only.end())
                continue;
            own.GetActiveCorrespondence()->SetSinglePointPair(i, i);
            template_.GetActiveCorrespondence()->SetSinglePointPair(i, i);
        }
        Write(specimen, own);
        Write(atlas, template_);
    }

    // Runs an export of jobs into a fresh folder, the atlas "atlas" with every primitive; the files
    // written, by name.
    Files Export(const std::vector<std::pair<int, int>>& jobs)
    {
        const std::string out = folder.File("out" + std::to_string(++runs));
        std::filesystem::create_directories(out);
        p = std::make_unique<CExportParameters>();
        p->database = &database;
        p->folder = out + "/";
        p->ntsysFileName = "landmarks.dta";
        p->projectFileName = "copy.tess";
        p->atlasId = atlas;
        p->jobs = jobs;
        p->useCalibratedCoordinates = calibrated;
        p->questions.report = [this](const std::string& text) { messages.push_back(text); };
        p->questions.overwriteQuestion =
            [this](const std::string&, const std::string& middle, const std::string&, bool*, bool*, bool*)
        {
            asked.push_back(middle);
            return true;
        };
        if (leaveOutAnswer >= 0)
            p->ask = [this](const std::string& text)
            {
                questions.push_back(text);
                return leaveOutAnswer == 1;
            };
        primitives = CPrimitiveSelection();
        primitives.singlePoints = {0, 1, 2};
        primitives.flexiblePatches = flexiblePatches;
        p->selection = &primitives;
        if (stopAt >= 0)
        {
            // The strip's Cancel: seen from the stopAt-th report on, whatever phase reports.
            calls = 0;
            p->progress.SetProgressCallback(
                [](int, int, void* data)
                {
                    auto* self = static_cast<ExportStudiesTest*>(data);
                    if (self->calls++ == self->stopAt && self->onStop)
                        self->onStop();
                    return self->calls <= self->stopAt;
                },
                this);
        }
        p->extractPoints = MakeExportPointExtraction(&primitives, true, stopAt >= 0 ? p->progress : progress,
                                                     false, p->questions.report);
        succeeded = RunExport(*p);
        Files files;
        for (const auto& entry : std::filesystem::directory_iterator(out))
        {
            const std::vector<unsigned char> bytes = StreamTest::ReadRawFile(entry.path().string());
            files[entry.path().filename().string()] = std::string(bytes.begin(), bytes.end());
        }
        return files;
    }

    std::vector<std::pair<int, int>> JobsFor(int code, const std::vector<int>& items) const
    {
        std::vector<std::pair<int, int>> jobs;
        for (const int item : items)
            jobs.emplace_back(code, item);
        return jobs;
    }

    // The points of a ".pts" file the last export wrote.
    Points ReadPts(const std::string& name) const
    {
        CNamedPointSet set;
        std::string error;
        EXPECT_TRUE(set.ReadFile(folder.File("out" + std::to_string(runs) + "/" + name), "9999", error))
            << error;
        Points points;
        for (int i = 0; i < set.points.GetCount(); ++i)
            points.push_back(*set.points.GetPoint(i));
        return points;
    }

    StreamTest::TempFolder folder;
    std::string path = folder.File("study.tess");
    CModelDatabase database;
    int atlas = 0, s1 = 0, s2 = 0;
    int runs = 0;
    int leaveOutAnswer = -1; // -1: no question function, 0: No, 1: Yes
    bool calibrated = false;
    CProgressManager progress;
    CPrimitiveSelection primitives;
    std::vector<int> flexiblePatches; // the atlas's flexible patches chosen with "Flexible patches"
    std::unique_ptr<CExportParameters> p;
    bool succeeded = false;
    std::vector<std::string> messages;
    std::vector<std::string> asked;
    std::vector<std::string> questions;
    // With stopAt >= 0 the run's progress answers false from its stopAt-th report on (counted in calls),
    // and onStop runs at that report.
    int stopAt = -1;
    int calls = 0;
    std::function<void()> onStop;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(ExportStudiesTest, LandmarkOnlyStudyExportsEveryPointFormat)
{
    const std::vector<int> specimens{atlas, s1, s2};
    std::vector<std::pair<int, int>> jobs = JobsFor(CExportParameters::kNtsys, specimens);
    for (const int code : {CExportParameters::kPoints, CExportParameters::kDimensions})
        for (const auto& job : JobsFor(code, specimens))
            jobs.push_back(job);
    const Files files = Export(jobs);
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    EXPECT_EQ((std::vector<std::string>{"atlas.dims", "atlas.pts", "landmarks.dta", "s1.dims", "s1.pts",
                                        "s2.dims", "s2.pts"}),
              names);
    // The points are the imported ones, row for row.
    EXPECT_EQ((Points{{10, 0, 0}, {11, 0, 0}, {10, 1, 0}}), ReadPts("s1.pts"));
    EXPECT_EQ((Points{{0, 0, 5}, {2, 0, 5}, {0, 2, 5}}), ReadPts("s2.pts"));
    EXPECT_EQ("0\r\n", files.at("s1.dims"));
    CSpecimenSet ntsys;
    std::string error;
    ASSERT_TRUE(ntsys.ReadFile(folder.File("out1/landmarks.dta"), "9999", error)) << error;
    ASSERT_EQ(3, ntsys.GetSpecimenCount());
    EXPECT_EQ("s2", ntsys.GetSpecimen(2).name);
    EXPECT_EQ(3, ntsys.GetSpecimen(2).points.GetCount());
    EXPECT_EQ(Toolbox::CPoint<float>(2, 0, 5), *ntsys.GetSpecimen(2).points.GetPoint(1));
    // The end message lists each format's files.
    const std::string summary = FormatExportSummary(*p);
    EXPECT_TRUE(Contains(summary, "7 files were written")) << summary;
    EXPECT_TRUE(Contains(summary, "NTsys landmark points (.dta): landmarks.dta (3 specimens)")) << summary;
    EXPECT_TRUE(Contains(summary, "Raw landmark points (.pts): atlas.pts, s1.pts, s2.pts")) << summary;
    EXPECT_TRUE(Contains(summary, "Dimension points (.dims): atlas.dims, s1.dims, s2.dims")) << summary;
}

// The closing words count the NTSys file's rows: the atlas's row, added first to specimens chosen without
// it, is counted and named; chosen among them, it is one of the specimens.
TEST_F(ExportStudiesTest, TheSummaryCountsTheNtsysRowsAndNamesAnAddedAtlas)
{
    struct CCase
    {
        std::vector<int> chosen;
        int rows;
        const char* said;
    };
    const CCase cases[] = {
        {{s1, s2}, 3, "landmarks.dta (3 specimens: the atlas \"atlas\" first, then the 2 chosen)"},
        {{s2}, 2, "landmarks.dta (2 specimens: the atlas \"atlas\" first, then the 1 chosen)"},
        {{atlas, s2}, 2, "landmarks.dta (2 specimens)\r\n"},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.said);
        Export(JobsFor(CExportParameters::kNtsys, c.chosen));
        ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
        CSpecimenSet ntsys;
        std::string error;
        ASSERT_TRUE(ntsys.ReadFile(folder.File("out" + std::to_string(runs) + "/landmarks.dta"), "9999", error))
            << error;
        ASSERT_EQ(c.rows, ntsys.GetSpecimenCount());
        EXPECT_EQ("atlas", ntsys.GetSpecimen(0).name);
        const std::string summary = FormatExportSummary(*p) + "\r\n";
        EXPECT_TRUE(Contains(summary, c.said)) << summary;
    }
}

TEST_F(ExportStudiesTest, MeshFormatLeavesOutPointSetsWithOneMessage)
{
    const int jaw = ImportTriangle("jaw");
    ASSERT_NE(0, jaw);
    std::vector<std::pair<int, int>> jobs = JobsFor(CExportParameters::kPly, {atlas, s1, s2, jaw});
    for (const auto& job : JobsFor(CExportParameters::kStl, {atlas, s1, s2, jaw}))
        jobs.push_back(job);
    for (const auto& job : JobsFor(CExportParameters::kPoints, {atlas, s1}))
        jobs.push_back(job);
    const Files files = Export(jobs);
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_EQ(4u, files.size()) << "jaw.ply, jaw.stl, atlas.pts, s1.pts";
    EXPECT_EQ(kTrianglePly, files.at("jaw.ply"));
    ASSERT_EQ(1u, messages.size()) << testing::PrintToString(messages);
    EXPECT_TRUE(Contains(messages[0], "no mesh")) << messages[0];
    for (const char* name : {"\tatlas", "\ts1", "\ts2"})
        EXPECT_TRUE(Contains(messages[0], name)) << messages[0];
    const std::string summary = FormatExportSummary(*p);
    EXPECT_TRUE(Contains(summary, "PLY models: jaw.ply\r\nSTL models: jaw.stl\r\nRaw landmark points (.pts): "
                                  "atlas.pts, s1.pts"))
        << summary;
    EXPECT_TRUE(Contains(summary, "Left out:\r\nPLY models: atlas, s1, s2\r\nSTL models: atlas, s1, s2"))
        << summary;
}

TEST_F(ExportStudiesTest, SpecimenWithoutCorrespondenceIsLeftOutOnlyWhenTheUserAgrees)
{
    const int s3 = AddPointSet("s3", {{7, 7, 7}, {8, 7, 7}, {7, 8, 7}});
    std::vector<std::pair<int, int>> jobs = JobsFor(CExportParameters::kNtsys, {atlas, s1, s2, s3});
    for (const auto& job : JobsFor(CExportParameters::kPoints, {atlas, s1, s2, s3}))
        jobs.push_back(job);

    leaveOutAnswer = 0;
    Files files = Export(jobs);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(files.empty()) << "No: nothing is written";
    ASSERT_EQ(1u, questions.size());
    EXPECT_TRUE(Contains(questions[0], "\ts3")) << questions[0];
    EXPECT_FALSE(Contains(questions[0], "\ts1")) << questions[0];
    EXPECT_EQ("No file was written.", FormatExportSummary(*p));

    leaveOutAnswer = 1;
    files = Export(jobs);
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_EQ(4u, files.size()) << "landmarks.dta and the .pts of atlas, s1, s2";
    EXPECT_EQ(0u, files.count("s3.pts"));
    const std::string summary = FormatExportSummary(*p);
    EXPECT_TRUE(Contains(summary, "Raw landmark points (.pts): atlas.pts, s1.pts, s2.pts")) << summary;
    EXPECT_TRUE(
        Contains(summary, "Left out:\r\nNTsys landmark points (.dta): s3\r\nRaw landmark points (.pts): s3"))
        << summary;
}

// A specimen whose landmark record is damaged pairs nothing, for another cause than one left unpaired: the
// leave-out offer names each under its own cause, and Yes leaves both out of the point files.
TEST_F(ExportStudiesTest, LeaveOutOfferSaysWhichLandmarksCannotBeRead)
{
    const int s3 = AddPointSet("s3", {{7, 7, 7}, {8, 7, 7}, {7, 8, 7}});
    const int corr = database.GetCorrespondenceItem(s2, false);
    ASSERT_NE(0, corr);
    Toolbox::CMemoryFile damaged;
    const std::string junk = "no landmark data";
    damaged.WriteCharArray(junk.data(), static_cast<unsigned>(junk.size()));
    ASSERT_TRUE(database.SetFileData(corr, damaged));

    leaveOutAnswer = 1;
    const Files files = Export(JobsFor(CExportParameters::kPoints, {atlas, s1, s2, s3}));
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ(
        "The landmarks of these specimens cannot be read (the stored landmark data is damaged or written "
        "by a newer version):\r\n\ts2\r\n\r\nThese specimens have no correspondence with the atlas "
        "\"atlas\" for the exported primitives:\r\n\ts3\r\n\r\nExport the other specimens and leave these "
        "out?\r\nYes: export the others.   No: cancel the export.",
        questions[0]);
    EXPECT_EQ((std::set<std::string>{"atlas.pts", "s1.pts"}),
              [&]
              {
                  std::set<std::string> names;
                  for (const auto& [name, bytes] : files)
                      names.insert(name);
                  return names;
              }());
    EXPECT_TRUE(Contains(FormatExportSummary(*p), "Left out:\r\nRaw landmark points (.pts): s2, s3"))
        << FormatExportSummary(*p);

    // With no specimen left beside the atlas, nothing is asked: the message says why, without the remedy of
    // pairing for a record that cannot be read.
    questions.clear();
    messages.clear();
    Export(JobsFor(CExportParameters::kPoints, {atlas, s2}));
    EXPECT_TRUE(questions.empty()) << testing::PrintToString(questions);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(
        "The landmarks of these specimens cannot be read (the stored landmark data is damaged or written "
        "by a newer version):\r\n\ts2\r\n\r\nNo landmark point file is written.",
        messages[0]);
}

TEST_F(ExportStudiesTest, ModelTakingOverAPointSetKeepsOneCorrespondenceFileWithItsLandmarks)
{
    const std::string before = [&]
    {
        Toolbox::CMemoryFile stored;
        EXPECT_TRUE(database.GetFileData(database.GetCorrespondenceItem(s1, false), stored));
        return std::string(reinterpret_cast<const char*>(stored.GetBuffer()), stored.GetSize());
    }();
    // A mesh imported under the point set's name, without a landmark file of its own.
    const int model = ImportTriangle("s1");
    ASSERT_NE(0, model);
    CImportQuestions questions;
    int children = 0;
    for (const int child : database.GetChildren(model))
        children += database.GetItemExtension(child) == ".corr" ? 1 : 0;
    EXPECT_EQ(1, children);
    EXPECT_EQ(3, Read(model).GetNumberOfSinglePoints());

    // A project saved before: the model holds a second, empty landmark child after the first.
    int group = 0;
    int second = 0;
    ASSERT_TRUE(database.AddGroup("attachments", 0, group));
    Toolbox::CMemoryFile emptyData;
    CLandmarkData().Write(emptyData);
    ASSERT_TRUE(database.ImportDocument(emptyData, "s1.ply", ".corr", group, questions, second));
    ASSERT_TRUE(database.SetParent(second, model));
    ASSERT_TRUE(database.RenameItem(second, CModelDatabase::kCorrespondenceName));
    ASSERT_NE(second, database.GetCorrespondenceItem(model, false));
    std::vector<std::pair<int, int>> jobs;
    for (const int child : database.GetChildren(model))
        if (database.GetItemExtension(child) == ".corr")
            jobs.emplace_back(CExportParameters::kCorrespondences, child);
    const Files files = Export(jobs);
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_TRUE(asked.empty()) << "the export never meets its own file";
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(before, files.at("s1.ply.corr"));
}

TEST_F(ExportStudiesTest, TargetThatIsTheOpenProjectIsRefused)
{
    const std::string projectFolder = std::filesystem::path(path).parent_path().string();
    const std::string original = [&]
    {
        const auto bytes = StreamTest::ReadRawFile(path);
        return std::string(bytes.begin(), bytes.end());
    }();
    std::filesystem::create_directory_symlink(projectFolder, folder.File("linked"));
    std::filesystem::create_symlink(path, folder.File("alias.tess"));
    ASSERT_EQ(0, ::link(path.c_str(), folder.File("hard.tess").c_str()));
    struct Case
    {
        std::string folder, name;
        bool same;
    };
    const std::vector<Case> cases{
        {projectFolder + "/", "study.tess", true},   {projectFolder + "/", "study", true},
        {projectFolder + "/./", "study.tess", true}, {folder.File("linked") + "/", "study.tess", true},
        {projectFolder + "/", "alias.tess", true},   {projectFolder + "/", "hard.tess", true},
        {projectFolder + "/", "other.tess", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder + c.name);
        CExportParameters copy;
        copy.database = &database;
        copy.folder = c.folder;
        copy.projectFileName = c.name;
        copy.jobs = {{CExportParameters::kProjectCopy, s1}};
        std::vector<std::string> reported;
        copy.questions.report = [&](const std::string& text) { reported.push_back(text); };
        copy.questions.overwriteQuestion = [](const std::string&, const std::string&, const std::string&,
                                              bool*, bool*, bool*) { return true; };
        EXPECT_EQ(!c.same, RunExport(copy));
        const auto bytes = StreamTest::ReadRawFile(path);
        EXPECT_EQ(original, std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(c.same ? 1u : 0u, reported.size()) << testing::PrintToString(reported);
        EXPECT_EQ(c.same, copy.written.empty());
        if (c.same && !reported.empty())
        {
            EXPECT_TRUE(Contains(reported[0], "is the open project " + path)) << reported[0];
        }
    }
    // The name offered for a copy into the project's folder is another one.
    EXPECT_EQ("study copy.tess", CExportProjectCopy::DefaultName(projectFolder + "/", "study.tess"));
    EXPECT_EQ("study.tess", CExportProjectCopy::DefaultName(folder.File("elsewhere") + "/", "study.tess"));
    // A points file named like the open project is refused as well, and the project still opens.
    CExportParameters points;
    points.database = &database;
    points.folder = projectFolder + "/";
    points.ntsysFileName = "study.tess";
    points.atlasId = atlas;
    points.jobs = JobsFor(CExportParameters::kNtsys, {atlas, s1});
    points.extractPoints = MakeExportPointExtraction(nullptr, true, progress, false, nullptr);
    std::vector<std::string> reported;
    points.questions.report = [&](const std::string& text) { reported.push_back(text); };
    EXPECT_FALSE(RunExport(points));
    ASSERT_EQ(1u, reported.size());
    EXPECT_TRUE(Contains(reported[0], "open project")) << reported[0];
    database.Close();
    EXPECT_TRUE(database.Open(path));
    EXPECT_EQ(s1, database.FindItem("s1", 0, false));
}

// A landmark file is taken as written: two landmarks at one position and a coordinate 9999 under the
// missing-data text NA stay three landmarks, and every export lines them up with the atlas's three.
TEST_F(ExportStudiesTest, ALandmarkFileExportsAsItWasWritten)
{
    const std::string file = folder.File("placeholders.dta");
    const std::string text = "1 1L 9 1 NA Dim=3\ns3\n10 0 0  10 0 0  9999 0 0\n";
    StreamTest::WriteRawFile(file, std::vector<unsigned char>(text.begin(), text.end()));
    CImportQuestions import;
    int id = 0;
    ASSERT_TRUE(database.ImportFile(file, 0, import, id, "NA"));
    const int s3 = database.FindItem("s3", 0, false);
    ASSERT_NE(0, s3);
    EXPECT_EQ(3, Read(s3).GetNumberOfPoints());
    EXPECT_EQ(3, Read(s3).GetNumberOfSinglePoints());
    Pair(s3);
    std::vector<std::pair<int, int>> jobs = JobsFor(CExportParameters::kNtsys, {atlas, s1, s3});
    jobs.emplace_back(CExportParameters::kPoints, s3);
    Export(jobs);
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    const Points written{{10, 0, 0}, {10, 0, 0}, {9999, 0, 0}};
    EXPECT_EQ(written, ReadPts("s3.pts"));
    CSpecimenSet ntsys;
    std::string error;
    ASSERT_TRUE(ntsys.ReadFile(folder.File("out1/landmarks.dta"), "9999", error)) << error;
    ASSERT_EQ(3, ntsys.GetSpecimenCount());
    EXPECT_EQ("s3", ntsys.GetSpecimen(2).name);
    ASSERT_EQ(3, ntsys.GetSpecimen(2).points.GetCount());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(ntsys.GetSpecimen(2).points.IsMissing(i)) << i;
        EXPECT_EQ(written[static_cast<std::size_t>(i)], *ntsys.GetSpecimen(2).points.GetPoint(i)) << i;
    }
}

// "jaw" pairs only the atlas's first two landmarks: the point files keep the landmarks every specimen
// pairs, so the third is left out of every specimen. The export names it and the specimen lacking it
// before it writes (No writes nothing) and in its summary.
TEST_F(ExportStudiesTest, LandmarkOneSpecimenDoesNotPairIsNamedBeforeWritingAndInTheSummary)
{
    const int jaw = AddPointSet("jaw", {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    Pair(jaw, {0, 1});
    const auto jobs = JobsFor(CExportParameters::kNtsys, {atlas, s1, s2, jaw});

    leaveOutAnswer = 0;
    Files files = Export(jobs);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(files.empty());
    ASSERT_EQ(1u, questions.size()) << testing::PrintToString(questions);
    EXPECT_TRUE(Contains(questions[0], "are left out of every specimen:\r\n\ts3: not paired in jaw\r\n"))
        << questions[0];

    leaveOutAnswer = 1;
    files = Export(jobs);
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    CSpecimenSet ntsys;
    std::string error;
    ASSERT_TRUE(ntsys.ReadFile(folder.File("out2/landmarks.dta"), "9999", error)) << error;
    ASSERT_EQ(4, ntsys.GetSpecimenCount());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(2, ntsys.GetSpecimen(k).points.GetCount()) << ntsys.GetSpecimen(k).name;
    const std::string summary = FormatExportSummary(*p);
    EXPECT_TRUE(Contains(summary, "Landmarks left out of every specimen's points (not paired in every "
                                  "specimen):\r\n\ts3: not paired in jaw"))
        << summary;

    // Every specimen pairing every landmark: no question, nothing named.
    questions.clear();
    files = Export(JobsFor(CExportParameters::kNtsys, {atlas, s1, s2}));
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(questions.empty()) << testing::PrintToString(questions);
    EXPECT_FALSE(Contains(FormatExportSummary(*p), "Landmarks left out")) << FormatExportSummary(*p);
}

// Calibrated coordinates of specimens calibrated differently: the export asks before it writes, naming
// the specimens without a calibration or with other units; Yes writes every specimen uncalibrated, No
// writes nothing. A study calibrated throughout in one unit, or not at all, is written without a question.
TEST_F(ExportStudiesTest, CalibratedCoordinatesNeverMixScales)
{
    auto calibrate = [&](int id, float length, int units)
    {
        CLandmarkData data = Read(id);
        const int dimension = data.GetNumberOfDimensions() > 0 ? 0 : data.AddDimension(0, 1);
        data.SetDimensionMeasurement(dimension, length, units);
        Write(id, data);
    };
    std::vector<std::pair<int, int>> jobs = JobsFor(CExportParameters::kPoints, {atlas, s1, s2});
    for (const auto& job : JobsFor(CExportParameters::kDimensions, {atlas, s1, s2}))
        jobs.push_back(job);
    calibrated = true;
    leaveOutAnswer = 1;

    // None calibrated: as before, no question.
    Export(jobs);
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_TRUE(questions.empty()) << testing::PrintToString(questions);

    // Only the atlas, 12.5 cm between points 1 apart.
    calibrate(atlas, 12.5f, CDimension::kUnitsCentimetres);
    leaveOutAnswer = 0;
    Files files = Export(jobs);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(files.empty()) << "No: nothing is written";
    ASSERT_EQ(1u, questions.size()) << testing::PrintToString(questions);
    const std::string question = questions[0];
    EXPECT_TRUE(Contains(question, "Calibrated in cm:\r\n\tatlas\r\nWithout a calibration:\r\n\ts1\r\n\ts2"))
        << question;
    EXPECT_TRUE(Contains(question, "Yes: write every specimen uncalibrated")) << question;
    std::cout << question << "\n";

    leaveOutAnswer = 1;
    questions.clear();
    files = Export(jobs);
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_EQ(1u, questions.size());
    EXPECT_EQ((Points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), ReadPts("atlas.pts")) << "the atlas as it is";
    EXPECT_EQ((Points{{10, 0, 0}, {11, 0, 0}, {10, 1, 0}}), ReadPts("s1.pts"));
    EXPECT_TRUE(Contains(files.at("atlas.dims"), "0 0.000000 0.000000 0.000000 1.000000 0.000000"))
        << files.at("atlas.dims");
    EXPECT_TRUE(Contains(FormatExportSummary(*p),
                         "Coordinates were written uncalibrated (in model units): not "
                         "every specimen is calibrated (without: s1, s2)."))
        << FormatExportSummary(*p);

    // Another unit: s1 in inches, s2 in centimetres.
    calibrate(s1, 2.0f, CDimension::kUnitsInches);
    calibrate(s2, 5.0f, CDimension::kUnitsCentimetres);
    questions.clear();
    Export(jobs);
    ASSERT_EQ(1u, questions.size());
    EXPECT_TRUE(Contains(questions[0], "Calibrated in other units:\r\n\ts1")) << questions[0];
    EXPECT_FALSE(Contains(questions[0], "Without a calibration")) << questions[0];

    // All in centimetres: each specimen scaled by its own factor, no question.
    calibrate(s1, 3.0f, CDimension::kUnitsCentimetres);
    questions.clear();
    Export(jobs);
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_TRUE(questions.empty()) << testing::PrintToString(questions);
    EXPECT_EQ((Points{{0, 0, 0}, {12.5f, 0, 0}, {0, 12.5f, 0}}), ReadPts("atlas.pts"));
    EXPECT_EQ((Points{{30, 0, 0}, {33, 0, 0}, {30, 3, 0}}), ReadPts("s1.pts"));
    EXPECT_EQ((Points{{0, 0, 12.5f}, {5, 0, 12.5f}, {0, 5, 12.5f}}), ReadPts("s2.pts"));
}

// The point formats give flexible patches no points: with flexible patches of the atlas chosen, the point
// files hold only the single points, and the summary says that the flexible patches are not in them.
TEST_F(ExportStudiesTest, TheSummarySaysThePointFilesHoldNoFlexiblePatchPoints)
{
    CLandmarkData template_ = Read(atlas);
    CPatch::CIndexGrid grid{};
    for (int k = 0; k < 9; ++k)
    {
        CLandmarkPoint point;
        point.position =
            Toolbox::CPoint<float>(0.1f * static_cast<float>(k % 3), 0.1f * static_cast<float>(k / 3), 3);
        grid[static_cast<std::size_t>(k)] = template_.FindOrAddPoint(point, -1);
    }
    ASSERT_EQ(0, template_.AddFlexiblePatch(grid));
    Write(atlas, template_);

    std::vector<std::pair<int, int>> jobs = JobsFor(CExportParameters::kNtsys, {atlas, s1, s2});
    for (const auto& job : JobsFor(CExportParameters::kPoints, {atlas, s1, s2}))
        jobs.push_back(job);
    const std::string line =
        "Flexible patches: the point files hold no points of the 1 flexible patch chosen, "
        "as the point formats give flexible patches none.";
    flexiblePatches = {0};
    Export(jobs);
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_EQ((Points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), ReadPts("atlas.pts")) << "the single points only";
    EXPECT_TRUE(Contains(FormatExportSummary(*p), "\r\n\r\n" + line)) << FormatExportSummary(*p);

    // Not chosen, or no point file written: nothing to say.
    flexiblePatches.clear();
    Export(jobs);
    EXPECT_FALSE(Contains(FormatExportSummary(*p), "Flexible patches")) << FormatExportSummary(*p);
    flexiblePatches = {0};
    Export(JobsFor(CExportParameters::kDimensions, {atlas}));
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_FALSE(Contains(FormatExportSummary(*p), "Flexible patches")) << FormatExportSummary(*p);
}

// The study's own NTSys export merged back into it adds nothing: the export writes eight digits, which a
// stored single-precision value does not always survive (s3's values in a scan's units, 0.15 across),
// and a value read back within what those digits hold is the landmark it was written from.
TEST_F(ExportStudiesTest, TheStudysOwnExportMergedBackAddsNothing)
{
    const int s3 = AddPointSet("s3", {{0.101240724f, 0.109658174f, -0.120763704f},
                                      {-0.109209344f, -0.104770385f, 0.118997894f},
                                      {0.0123f, 0.05f, 0.07f}});
    Pair(s3);
    Export(JobsFor(CExportParameters::kNtsys, {atlas, s1, s2, s3}));
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    const std::string file = folder.File("out1/landmarks.dta");
    CSpecimenSet written;
    std::string error;
    ASSERT_TRUE(written.ReadFile(file, "9999", error)) << error;
    ASSERT_EQ(4, written.GetSpecimenCount());
    const CLandmarkData stored = Read(s3);
    EXPECT_FALSE(stored.GetPoint(0).position == *written.GetSpecimen(3).points.GetPoint(0))
        << "the values survive the file's digits: the test shows nothing";

    CImportQuestions merge;
    merge.mergeAnswer = CImportQuestions::kMerge;
    int id = 0;
    ASSERT_TRUE(database.ImportFile(file, 0, merge, id, "9999"));
    for (const int specimen : {atlas, s1, s2, s3})
    {
        const CLandmarkData data = Read(specimen);
        EXPECT_EQ(3, data.GetNumberOfPoints()) << data.GetModelName();
        EXPECT_EQ(3, data.GetNumberOfSinglePoints()) << data.GetModelName();
    }
    EXPECT_TRUE(stored.GetPoint(0).position == Read(s3).GetPoint(0).position);
    for (const std::string& message : merge.messages)
        EXPECT_FALSE(Contains(message, "kept the stored landmarks and added")) << message;
}

// A Cancel is taken wherever it falls - in the checks, the job loop, as the project copy ends, in the
// extraction, between point files: nothing is written after it, no error is reported for it, a project
// copy begun is dropped, and the closing words say only that the export stopped and what was written.
TEST_F(ExportStudiesTest, CancelInEveryPhaseWritesNothingAfterIt)
{
    std::vector<std::pair<int, int>> jobs;
    for (const int code : {CExportParameters::kProjectCopy, CExportParameters::kNtsys,
                           CExportParameters::kPoints, CExportParameters::kDimensions})
        for (const auto& job : JobsFor(code, {atlas, s1, s2}))
            jobs.push_back(job);
    leaveOutAnswer = 1;
    stopAt = 1 << 30; // counts the reports of a whole run
    const Files whole = Export(jobs);
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    ASSERT_EQ(8u, whole.size()) << "the copy, the .dta, 3 .pts and 3 .dims";
    const int reports = calls;
    ASSERT_GT(reports, 10);
    for (stopAt = 0; stopAt < reports; ++stopAt)
    {
        SCOPED_TRACE("Cancel at report " + std::to_string(stopAt) + " of " + std::to_string(reports));
        std::set<std::string> before;
        const std::string out = folder.File("out" + std::to_string(runs + 1));
        onStop = [&]
        {
            for (const auto& entry : std::filesystem::directory_iterator(out))
                before.insert(entry.path().filename().string());
        };
        messages.clear();
        const Files files = Export(jobs);
        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(p->stopped);
        EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(1u, before.count(name)) << name << " was written after the Cancel";
        EXPECT_EQ(p->written.size(), files.size()) << "every file on disk is one the run lists";
        const std::string summary = FormatExportSummary(*p);
        EXPECT_EQ(0u, summary.find("The export was stopped. ")) << summary;
        EXPECT_EQ(std::string::npos, summary.find("Left out")) << summary;
    }
}
