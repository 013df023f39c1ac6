// The stores before a project closes: a landmark store that fails (the file may not grow, as on a full
// disk) is listed with its pane and reason while the specimen keeps its edits, and a later run with room
// writes them; a project file that is gone stores nothing and says so.
#include "editor/CPaneStoreReport.h"

#include "landmarks/CLandmarkData.h"
#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "common/ScatteredLandmarks.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

// Gives each test a new project file with two models, skull and jaw, whose storages are attached
// to the specimens m_a and m_b. Both storages are made on the one open m_database, so the stores
// of the two panes write into the same file.
class CPaneStoreReportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders. Tests of one process share the name, so what is left there is removed first.
        m_folder = std::filesystem::temp_directory_path() / ("tessorel-store-report-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_path = (m_folder / "study.tess").string();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", m_path));
        ASSERT_TRUE(m_database.Open(m_path));
        for (const char* name : {"skull", "jaw"})
        {
            const std::string ply = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                    "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                    "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
            Toolbox::CMemoryFile mesh, landmarks;
            mesh.WriteCharArray(ply.data(), static_cast<unsigned>(ply.size()));
            // An empty landmark set is imported with each mesh, so a model that was never stored
            // into reads back as 0 points and not as a failed read.
            ASSERT_TRUE(CLandmarkData().Write(landmarks));
            CImportQuestions questions;
            int id = 0;
            ASSERT_TRUE(m_database.ImportModel(mesh, landmarks, name, ".ply", 0, questions, id));
        }
        m_a.SetStorage(CMeshBlend::CMeshDatabase::Create(m_database.FindItem("skull", 0, false), &m_database));
        m_b.SetStorage(CMeshBlend::CMeshDatabase::Create(m_database.FindItem("jaw", 0, false), &m_database));
    }

    void TearDown() override
    {
        // The storages were created with a pointer to m_database, so the specimens let go of them
        // before the database is closed.
        m_a.Clear();
        m_b.Clear();
        m_database.Close();
        std::filesystem::remove_all(m_folder);
    }

    // The callbacks count their runs, which lets a test tell a store that ran and failed from one
    // that was never started. They capture this, so they must not outlive the fixture.
    std::vector<CPaneStoreReport::CPaneStore> Stores()
    {
        return {{"A", [this] { ++m_storesRun; return m_a.WriteLandmarks(); }},
                {"B", [this] { ++m_storesRun; return m_b.WriteLandmarks(); }}};
    }

    // The number of landmark points stored for the model, read as a fresh copy of the program would.
    int StoredPoints(const std::string& model)
    {
        // A second database object, opened for reading only, sees what is in the file and not what
        // m_database holds in memory. The result -1 means that the file or the landmarks could not
        // be read, as opposed to 0 stored points.
        CModelDatabase reader;
        std::string message;
        if (!reader.Open(m_path, Toolbox::CGenericFile::kAccessRead, message))
            return -1;
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
            CMeshBlend::CMeshDatabase::Create(reader.FindItem(model, 0, false), &reader));
        CLandmarkData data;
        bool newer = false;
        return storage->ReadLandmarks(data, newer) ? data.GetNumberOfPoints() : -1;
    }

    std::filesystem::path m_folder;
    std::string m_path;
    // Declared before the specimens, and so destroyed after them, as their storages point to it.
    CModelDatabase m_database;
    CMeshBlend::CMeshData m_a;
    CMeshBlend::CMeshData m_b;
    int m_storesRun = 0;
};

} // namespace

TEST_F(CPaneStoreReportTest, StoreThatFailsAtCloseIsNamedAndItsEditsAreKept)
{
    // Only A gets edits. B has nothing new to write, so its store is expected to succeed even
    // while the file may not grow.
    AddScatteredPoints(m_a.GetLandmarks());
    const int points = m_a.GetLandmarks().GetNumberOfPoints();
    CPaneStoreReport report;
    {
        // The project file may not grow (the system refuses, as on a full disk).
        rlimit saved{};
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
        // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error that the store can report.
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // With the limit at the present size, bytes inside the file can still be rewritten, but
        // nothing can be appended. Only the soft limit is lowered, so the process may raise it
        // again afterwards.
        limited.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(m_path));
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
        report.Run(m_database, Stores(), true);
        // The limit holds for every file that the process writes, so it is lifted before the
        // checks, some of which leave the test when they fail.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }
    // The failure of A did not keep the store of B from running.
    EXPECT_EQ(2, m_storesRun);
    ASSERT_FALSE(report.IsComplete());
    EXPECT_FALSE(report.IsFileGone());
    ASSERT_EQ(1u, report.GetFailures().size()) << report.Describe();
    EXPECT_EQ("A", report.GetFailures()[0].pane);
    EXPECT_NE(std::string::npos, report.GetFailures()[0].reason.find("largest size")) << report.Describe();
    const std::string question = report.DescribeCloseQuestion();
    EXPECT_EQ(0u, question.find("The landmarks of pane A could not be written into the project.")) << question;
    EXPECT_NE(std::string::npos, question.find("discard the unsaved landmarks of pane A?")) << question;
    EXPECT_EQ(points, m_a.GetLandmarks().GetNumberOfPoints()) << "the specimen lost its edits";
    // The failed store left a project that still opens and still holds the empty set from the
    // import.
    EXPECT_EQ(0, StoredPoints("skull"));
    EXPECT_EQ("The export did not run: the landmarks of pane A could not be written.",
              report.DescribeTaskStatus("The export"));

    // With room again, the next run writes them.
    report.Run(m_database, Stores(), true);
    // The same report object is used again, so Run has to drop the failure of the run before.
    EXPECT_TRUE(report.IsComplete()) << report.Describe();
    EXPECT_EQ(points, StoredPoints("skull"));
}

TEST_F(CPaneStoreReportTest, FileGoneStoresNothingAndOffersSaveAs)
{
    AddScatteredPoints(m_b.GetLandmarks());
    // The database is still open here. An open file can lose its name and still take writes, so a
    // store could appear to succeed although its data could no longer be reached by the path.
    std::filesystem::remove(m_path);
    CPaneStoreReport report;
    report.Run(m_database, Stores(), true);
    EXPECT_EQ(0, m_storesRun) << "a store ran into a file that is gone";
    ASSERT_TRUE(report.IsFileGone());
    EXPECT_NE(std::string::npos, report.Describe().find(m_path)) << report.Describe();
    EXPECT_NE(std::string::npos, report.DescribeCloseSaveAsQuestion().find("Save the project under another name"));
    EXPECT_NE(std::string::npos,
              report.DescribeSaveAsOffer("The export").find("Otherwise the export does not run"))
        << report.DescribeSaveAsOffer("The export");
    EXPECT_FALSE(std::filesystem::exists(m_path)) << "something was written at the old path";
}
