#include "fields/BlendAccumulators.h"
#include "fields/BlendBlobDriver.h"
#include "fields/CExtremalBlob.h"
#include "FieldTestMeshes.h"
#include "toolbox/CProgressPoll.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/NoisySphere.h"
#include "toolbox/StreamTestSupport.h"
#include "blobs/CMeshBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace
{

CMesh PaintedSphere(float radius, std::uint8_t r, std::uint8_t b)
{
    CMesh mesh = NoisySphere::Make(12, 0.0f);
    mesh.SetColored(true);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        auto& p = mesh.GetVertex(v);
        p = Toolbox::CPoint<float>(p.x * radius, p.y * radius, p.z * radius);
        std::uint8_t* c = mesh.GetVertexColor(v);
        c[0] = r, c[1] = 0, c[2] = b;
    }
    return mesh;
}

// Sizes and modification times of every file in the folder.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>
Snapshot(const std::string& dir)
{
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = {entry.file_size(), entry.last_write_time()};
    return files;
}

} // namespace

class BlendBlobDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterExtremalBlobTypes();
        CMeshBlob blob;
        CBlobBase::MissingList missing;
        ASSERT_TRUE(blob.OpenOrCreate(m_path, 1, 2, &missing));
        ASSERT_TRUE(blob.WriteMesh(0, 0, PaintedSphere(m_r1, 255, 0), 0.5f));
        ASSERT_TRUE(blob.WriteMesh(0, 1, PaintedSphere(m_r2, 0, 255), 0.5f));
        CSimplePointSet points;
        ASSERT_TRUE(blob.WriteInfo(0, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
    }

    int RunPasses(std::ostream* log)
    {
        if (ProcessBlobFile(48, 0.1f, m_path, log) != 0)
            return -1;
        return ProcessBlobFile(48, 0.1f, BlendOutputPath(m_path, "e."), log);
    }

    StreamTest::TempFolder m_folder;
    std::string m_path = m_folder.File("skulls.blob");
    // Closer than the band (a quarter of a tenth of the padded extents, 0.147): every node near either
    // surface is reached by both meshes.
    const float m_r1 = 0.6f, m_r2 = 0.7f;
};

TEST_F(BlendBlobDriverTest, RedAndBlueSpheresAverageToOnePurpleSphereAndRerunsDoNothing)
{
    std::ostringstream log;
    ASSERT_EQ(RunPasses(&log), 0) << log.str();
    EXPECT_EQ(log.str().find("Starting iteration"), std::string::npos) << "one step, no iteration line";
    std::vector<CMesh> meshes;
    ASSERT_EQ(ExtractBlobMeshes(0, BlendOutputPath(m_path, "b.e."), meshes), 0);
    ASSERT_EQ(meshes.size(), 1u);
    const CMesh& average = meshes[0];
    EXPECT_EQ(ClosedManifoldReport(average), "");
    const double h = 1.96 / 47;
    double volume = 0;
    for (int t = 0; t < average.GetTriangleCount(); ++t)
    {
        const TRI& tri = average.GetTriangle(t);
        const auto &a = average.GetVertex(tri.GetVertex(0)), &b = average.GetVertex(tri.GetVertex(1)),
                   &c = average.GetVertex(tri.GetVertex(2));
        volume +=
            (a.x * (double(b.y) * c.z - double(b.z) * c.y) - a.y * (double(b.x) * c.z - double(b.z) * c.x) +
             a.z * (double(b.x) * c.y - double(b.y) * c.x)) /
            6;
    }
    EXPECT_GT(volume, 0) << "facing outward";
    for (int v = 0; v < average.GetVertexCount(); ++v)
    {
        const auto& p = average.GetVertex(v);
        ASSERT_NEAR(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z), (m_r1 + m_r2) / 2,
                    2 * h);
        const std::uint8_t* c = average.GetVertexColor(v);
        ASSERT_NEAR(c[0], 127, 3);
        ASSERT_NEAR(c[2], 127, 3);
    }

    // A second run finds nothing to do and changes no file.
    const auto before = Snapshot(m_folder.File(""));
    std::ostringstream again;
    ASSERT_EQ(RunPasses(&again), 0);
    EXPECT_NE(again.str().find("Need to do:\r\nnone.\n"), std::string::npos);
    EXPECT_EQ(again.str().find("CALCULATING"), std::string::npos);
    EXPECT_EQ(Snapshot(m_folder.File("")), before);

    // Deleting the part file of the fields recomputes only the fields.
    ASSERT_TRUE(std::filesystem::remove(m_folder.File("00.e.skulls.blob")));
    std::ostringstream third;
    ASSERT_EQ(RunPasses(&third), 0);
    EXPECT_NE(third.str().find("CALCULATING FIELDS FOR MESH #1"), std::string::npos);
    EXPECT_EQ(Snapshot(m_folder.File(""))["b.e.skulls.blob"], before.at("b.e.skulls.blob"));
}

TEST_F(BlendBlobDriverTest, BadInputsFailWithAMessage)
{
    std::ostringstream log;
    EXPECT_EQ(ProcessBlobFile(1, 0.1f, m_path, &log), -1);
    EXPECT_EQ(ProcessBlobFile(2049, 0.1f, m_path, &log), -1);
    EXPECT_EQ(ProcessBlobFile(48, 0.1f, m_folder.File("missing.blob"), &log), -1);
    EXPECT_NE(log.str().find("Failed to open: " + m_folder.File("missing.blob") + "\nExiting...\n"),
              std::string::npos);

    std::vector<CMesh> meshes;
    std::ostringstream extract;
    EXPECT_EQ(ExtractBlobMeshes(1, m_path, meshes, &extract), -1);
    EXPECT_EQ(ExtractBlobMeshes(-1, m_path, meshes, &extract), -1);
    EXPECT_NE(extract.str().find("Step is invalid for this BLOB file.\n"), std::string::npos);
    ASSERT_EQ(ProcessBlobFile(16, 0.1f, m_path), 0);
    EXPECT_EQ(ExtractBlobMeshes(0, BlendOutputPath(m_path, "e."), meshes, &extract), -1);
    EXPECT_NE(extract.str().find("Can only extract items from a BLOB containing meshes.\n"),
              std::string::npos);

    // Pass 2 reports its one step's progress over a thousand steps, never going back (a phase is asked again
    // while its work runs); an answer of false at any of them ends the pass with -1.
    std::vector<int> steps;
    CProgressManager phases;
    phases.SetProgressCallback(
        [](int step, int total, void* out)
        {
            EXPECT_EQ(1000, total);
            auto& seen = *static_cast<std::vector<int>*>(out);
            if (seen.empty() || seen.back() != step)
                seen.push_back(step);
            return true;
        },
        &steps);
    ASSERT_EQ(ProcessBlobFile(16, 0.1f, BlendOutputPath(m_path, "e."), nullptr, &phases), 0);
    ASSERT_GE(steps.size(), 5u) << "the phases are reported";
    EXPECT_EQ(0, steps.front());
    EXPECT_EQ(1000, steps.back());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    ASSERT_TRUE(std::filesystem::remove(BlendOutputPath(m_path, "b.e.")));
    for (int last : steps)
    {
        if (last == steps.back())
            break; // the end is reported once the surface is written
        CProgressManager stopAt;
        stopAt.SetProgressCallback([](int step, int, void* at) { return step < *static_cast<int*>(at); },
                                   &last);
        EXPECT_EQ(ProcessBlobFile(16, 0.1f, BlendOutputPath(m_path, "e."), nullptr, &stopAt), -1) << last;
    }

    // Progress asking to stop ends the pass with -1.
    CProgressManager stop;
    stop.SetProgressCallback([](int, int, void*) { return false; }, nullptr);
    EXPECT_EQ(ProcessBlobFile(16, 0.1f, BlendOutputPath(m_path, "e."), nullptr, &stop), -1);
}

// Spheres of radii 0.35 and 0.7: each lies beyond the other's band, so the count beyond the bands measures
// every node near either. Once both meshes are added, the count reports its share done, rising through its
// parts (the reports come once per poll interval: the callback lingers past it at the first ones so that
// each next question reports), and a stop answered during it ends the pass with -1.
TEST(BlendBlobDriverProgressTest, TheCountBeyondTheBandsReportsItsShareDoneAndStops)
{
    RegisterExtremalBlobTypes();
    const StreamTest::TempFolder folder;
    const std::string path = folder.File("apart.blob");
    {
        CMeshBlob blob;
        CBlobBase::MissingList missing;
        ASSERT_TRUE(blob.OpenOrCreate(path, 1, 2, &missing));
        ASSERT_TRUE(blob.WriteMesh(0, 0, PaintedSphere(0.35f, 255, 0), 0.5f));
        ASSERT_TRUE(blob.WriteMesh(0, 1, PaintedSphere(0.7f, 0, 255), 0.5f));
        CSimplePointSet points;
        ASSERT_TRUE(blob.WriteInfo(0, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
    }
    struct Reports
    {
        std::vector<std::pair<int, int>> seen;
        int stopAt = -1; // the count's report that answers stop (-1: none)
        int counted = 0;
    };
    const auto record = [](int step, int total, void* data)
    {
        auto& reports = *static_cast<Reports*>(data);
        reports.seen.emplace_back(step, total);
        if (total != kFarScanParts)
            return true;
        if (++reports.counted < 12)
            std::this_thread::sleep_for(CProgressPoll::kInterval + std::chrono::milliseconds(2));
        return reports.counted != reports.stopAt;
    };
    Reports reports;
    CProgressManager progress;
    progress.SetProgressCallback(record, &reports);
    ASSERT_EQ(0, ProcessBlobFile(48, 0.1f, path, nullptr, &progress, nullptr, nullptr, nullptr, 1));
    const auto first = std::find_if(reports.seen.begin(), reports.seen.end(),
                                    [](const auto& r) { return r.second == kFarScanParts; });
    ASSERT_NE(first, reports.seen.end()) << "the count reports its share";
    ASSERT_NE(first, reports.seen.begin());
    EXPECT_EQ(std::make_pair(2, 2), *std::prev(first)) << "every mesh is added before the count";
    std::vector<int> shares;
    for (auto r = first; r != reports.seen.end(); ++r)
        if (r->second == kFarScanParts)
            shares.push_back(r->first);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GE(std::set<int>(shares.begin(), shares.end()).size(), 5u) << "the share rises through the count";
    EXPECT_LE(shares.back(), kFarScanParts);

    for (const auto& entry : std::filesystem::directory_iterator(folder.File("")))
        if (entry.path().filename() != "apart.blob")
            std::filesystem::remove(entry.path());
    Reports stopping;
    stopping.stopAt = 4;
    progress.SetProgressCallback(record, &stopping);
    EXPECT_EQ(-1, ProcessBlobFile(48, 0.1f, path, nullptr, &progress, nullptr, nullptr, nullptr, 1));
    EXPECT_EQ(stopping.stopAt, stopping.counted) << "no question after the stop";
}

// A flat strip much longer than wide asks more lattice rows than a grid allows: they are clamped to a
// grid's 2048, said in the log and to the caller, and the pass still ends (a flat step blends nothing). A
// step of one mesh also shows that the box holds all of the first mesh. A strip 1e40 times longer than
// wide asks more rows than an integer holds: the count is bounded before it becomes one.
// A blended-fields file whose part file is cut short or missing: both passes' readers refuse it with the
// log's "Failed to open" and give the user the opening's reason, and no surface comes of it.
TEST_F(BlendBlobDriverTest, ADamagedFieldsFileIsRefusedWithTheOpeningsReason)
{
    ASSERT_EQ(ProcessBlobFile(16, 0.1f, m_path), 0);
    const std::string fields = BlendOutputPath(m_path, "e.");
    const std::string part = m_folder.File("00.e.skulls.blob");
    const struct
    {
        std::uintmax_t keptBytes; // of the part file; 0 with removed: the part file is gone
        bool removed;
        const char* reason;
    } cases[] = {{16, false, "is damaged"}, {0, false, "is damaged"}, {0, true, "is damaged"}};
    const std::string whole = [&]
    {
        std::ifstream in(part, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (const auto& c : cases)
    {
        if (c.removed)
            std::filesystem::remove(part);
        else
            std::ofstream(part, std::ios::binary | std::ios::trunc)
                .write(whole.data(), static_cast<std::streamsize>(c.keptBytes));
        std::ostringstream log;
        std::string failure;
        EXPECT_EQ(ProcessBlobFile(16, 0.1f, fields, &log, nullptr, nullptr, &failure), -1);
        EXPECT_NE(log.str().find("Failed to open: " + fields + "\nExiting...\n"), std::string::npos);
        EXPECT_NE(failure.find(fields), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        EXPECT_FALSE(std::filesystem::exists(BlendOutputPath(m_path, "b.e.")));

        std::vector<CMesh> meshes;
        failure.clear();
        EXPECT_EQ(ExtractBlobMeshes(0, fields, meshes, nullptr, &failure), -1);
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    }
    std::string failure;
    EXPECT_EQ(ProcessBlobFile(16, 0.1f, m_folder.File("missing.blob"), nullptr, nullptr, nullptr, &failure),
              -1);
    EXPECT_NE(failure.find("cannot be opened"), std::string::npos) << failure;
}

// A scan carrying a few loose triangles far off its closed surface (strays a scanner or a cleaning step
// leaves) is blended as the clean scan: the lattice spans the closed surface, not the strays, which would
// otherwise stretch it over empty space and coarsen the average. An open sheet still spans the lattice.
TEST_F(BlendBlobDriverTest, FarStraysOffAClosedScanLeaveTheLatticeAndTheAverageAsTheCleanScanGives)
{
    ASSERT_EQ(RunPasses(nullptr), 0);
    std::vector<CMesh> clean;
    ASSERT_EQ(ExtractBlobMeshes(0, BlendOutputPath(m_path, "b.e."), clean), 0);

    CMesh strays = PaintedSphere(m_r2, 0, 255);
    for (int t = 0; t < 3; ++t) // three lone triangles two box widths out
    {
        TRI* triangle = strays.AddTriangle();
        int corner = 0;
        for (const auto& p : {Toolbox::CPoint<float>(3.0f + t, 0, 0), Toolbox::CPoint<float>(3.05f + t, 0, 0),
                              Toolbox::CPoint<float>(3.0f + t, 0.05f, 0)})
        {
            CKnot* knot = strays.AddVertex();
            const int v = strays.GetVertexCount() - 1;
            strays.GetVertex(v) = p;
            std::uint8_t* c = strays.GetVertexColor(v);
            c[0] = 0, c[1] = 0, c[2] = 255;
            triangle->SetCorner(corner++, knot);
        }
    }
    const std::string path = m_folder.File("strays.blob");
    {
        CMeshBlob blob;
        CBlobBase::MissingList missing;
        ASSERT_TRUE(blob.OpenOrCreate(path, 1, 2, &missing));
        ASSERT_TRUE(blob.WriteMesh(0, 0, PaintedSphere(m_r1, 255, 0), 0.5f));
        ASSERT_TRUE(blob.WriteMesh(0, 1, strays, 0.5f));
        ASSERT_TRUE(blob.WriteInfo(0, CSimplePointSet(), {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
    }
    std::ostringstream log;
    ASSERT_EQ(ProcessBlobFile(48, 0.1f, path, &log), 0) << log.str();
    EXPECT_NE(log.str().find(
                  "Mesh 2: its 3 loose triangles apart from its surface are left out of the lattice's box."),
              std::string::npos)
        << log.str();
    ASSERT_EQ(ProcessBlobFile(48, 0.1f, BlendOutputPath(path, "e."), nullptr), 0);
    std::vector<CMesh> average;
    ASSERT_EQ(ExtractBlobMeshes(0, BlendOutputPath(path, "b.e."), average), 0);
    ASSERT_EQ(average[0].GetVertexCount(), clean[0].GetVertexCount());
    for (int v = 0; v < clean[0].GetVertexCount(); ++v)
        ASSERT_EQ(average[0].GetVertex(v), clean[0].GetVertex(v)) << "vertex " << v;
}

// A thin crest hanging from a closed scan (a strip of single-layer triangles joined to it at a corner,
// reaching a box width past it, under a hundredth of its area) is part of the scan: the lattice's box
// takes it and nothing is said to be left out.
TEST_F(BlendBlobDriverTest, AThinCrestJoinedToAClosedScanWidensTheLattice)
{
    CMesh crested = PaintedSphere(m_r2, 0, 255);
    int from = 0; // the sphere's vertex farthest along x
    for (int v = 0; v < crested.GetVertexCount(); ++v)
        if (crested.GetVertex(v).x > crested.GetVertex(from).x)
            from = v;
    const float tip = 3 * m_r2;
    const auto add = [&](const Toolbox::CPoint<float>& p)
    {
        crested.AddVertex();
        const int v = crested.GetVertexCount() - 1;
        crested.GetVertex(v) = p;
        std::uint8_t* c = crested.GetVertexColor(v);
        c[0] = 0, c[1] = 0, c[2] = 255;
        return v;
    };
    int a = from, b = add(crested.GetVertex(from) + Toolbox::CVector<float>(0, 0.01f, 0));
    for (int k = 1; k <= 8; ++k)
    {
        const float x = m_r2 + (tip - m_r2) * static_cast<float>(k) / 8;
        const int c = add({x, 0, 0}), d = add({x, 0.01f, 0});
        for (const auto& corners : {std::array<int, 3>{a, c, b}, std::array<int, 3>{b, c, d}})
        {
            TRI* triangle = crested.AddTriangle();
            for (int n = 0; n < 3; ++n)
                triangle->SetCorner(n, &crested.GetKnot(corners[static_cast<std::size_t>(n)]));
        }
        a = c, b = d;
    }
    const std::string path = m_folder.File("crest.blob");
    {
        CMeshBlob blob;
        CBlobBase::MissingList missing;
        ASSERT_TRUE(blob.OpenOrCreate(path, 1, 2, &missing));
        ASSERT_TRUE(blob.WriteMesh(0, 0, PaintedSphere(m_r1, 255, 0), 0.5f));
        ASSERT_TRUE(blob.WriteMesh(0, 1, crested, 0.5f));
        ASSERT_TRUE(blob.WriteInfo(0, CSimplePointSet(), {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
    }
    std::ostringstream log;
    std::string leftOut;
    ASSERT_EQ(ProcessBlobFile(48, 0.1f, path, &log, nullptr, nullptr, nullptr, &leftOut), 0) << log.str();
    EXPECT_EQ(std::string::npos, log.str().find("left out of the lattice's box")) << log.str();
    EXPECT_EQ("", leftOut);
    std::unique_ptr<CBlobBase> fields = CBlobBase::OpenBlob(BlendOutputPath(path, "e."));
    ASSERT_NE(nullptr, fields);
    CExtremalBlob::VectorGrid c, d;
    CExtremalBlob::ColorGrid e;
    ASSERT_TRUE(CExtremalBlob::ReadSurfaceFields(*fields, 0, c, d, e));
    EXPECT_GE(c.GetUpper()[0], tip);
}

TEST(BlendBlobDriverClampTest, AFlatInputLongerThanTheGridAllowsIsClampedAndSaid)
{
    RegisterExtremalBlobTypes();
    struct Case
    {
        float width, length;
        std::string asked;
    };
    for (const Case& c : {Case{1, 200, "64 x 12800 x 1"}, Case{1e-20f, 1e20f, "64 x 1000000000 x 1"}})
    {
        StreamTest::TempFolder folder;
        const std::string path = folder.File("strip.blob");
        {
            CMeshBlob blob;
            CBlobBase::MissingList missing;
            ASSERT_TRUE(blob.OpenOrCreate(path, 1, 1, &missing));
            const CMesh strip = FieldTestMeshes::MakeMesh(
                {{0, 0, 0}, {c.width, 0, 0}, {c.width, c.length, 0}, {0, c.length, 0}},
                {{0, 1, 2}, {0, 2, 3}});
            ASSERT_TRUE(blob.WriteMesh(0, 0, strip, 1.0f));
            CSimplePointSet points;
            ASSERT_TRUE(blob.WriteInfo(0, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
        }
        std::ostringstream log;
        std::string notice;
        EXPECT_EQ(0, ProcessBlobFile(64, 0.1f, path, &log, nullptr, &notice)) << log.str();
        const std::string said = "The lattice of " + c.asked + " nodes is clamped to 64 x 2048 x 1";
        EXPECT_NE(std::string::npos, log.str().find(said)) << log.str();
        // The caller that shows no log gets the notice to tell the user.
        EXPECT_EQ(0u, notice.find(said)) << notice;
    }
}

// The fields pass computes the meshes' fields on several threads and adds them up in the order of the meshes,
// and the surface pass forms and cuts the surface on them: on one thread, on two, three (fewer than the
// meshes, so fields wait their turn), eight and one per core, the blended fields and the average are the
// same bytes (the slabs of cubes are of unequal thickness on every count). Six meshes of different shapes and
// sizes, one colourless and one open (a hemisphere, capped for its sides), one with a reversed winding.
TEST(BlendBlobDriverThreadsTest, OneThreadAndManyGiveTheSameBytesAndFailuresAndStopsAreTheSame)
{
    RegisterExtremalBlobTypes();
    const auto write = [](const std::string& path, bool withBadMesh)
    {
        CMeshBlob blob;
        CBlobBase::MissingList missing;
        ASSERT_TRUE(blob.OpenOrCreate(path, 1, 6, &missing));
        for (int k = 0; k < 6; ++k)
        {
            CMesh mesh = k == 4 ? FieldTestMeshes::Hemisphere(8) : NoisySphere::Make(10 + k, 0.05f * k);
            mesh.SetColored(k != 2);
            for (int v = 0; v < mesh.GetVertexCount(); ++v)
            {
                auto& p = mesh.GetVertex(v);
                const float s = 0.6f + 0.03f * k;
                p = Toolbox::CPoint<float>(s * p.x + 0.02f * k, s * p.y, s * p.z);
                if (k != 2)
                    mesh.GetVertexColor(v)[0] = static_cast<std::uint8_t>(40 * k);
            }
            if (k == 5)
                for (int t = 0; t < mesh.GetTriangleCount(); ++t)
                {
                    const int order[3] = {0, 2, 1};
                    mesh.GetTriangle(t).Permute(order);
                }
            if (withBadMesh && k == 3)
            {
                // A flat sheet with half its triangles turned over: no rule tells its inside (a few strays
                // would be turned to agree with the rest).
                std::vector<std::array<float, 3>> corners;
                std::vector<std::array<int, 3>> sheet;
                for (int j = 0; j < 7; ++j)
                    for (int i = 0; i < 7; ++i)
                        corners.push_back({0.2f * i - 0.6f, 0.2f * j - 0.6f, 0});
                for (int j = 0; j < 6; ++j)
                    for (int i = 0; i < 6; ++i)
                    {
                        const int a = 7 * j + i;
                        sheet.push_back({a, a + 1, a + 8});
                        sheet.push_back({a, a + 7, a + 8});
                    }
                mesh = FieldTestMeshes::MakeMesh(corners, sheet);
            }
            ASSERT_TRUE(blob.WriteMesh(0, k, mesh, 1.0f / 6));
        }
        CSimplePointSet points;
        ASSERT_TRUE(blob.WriteInfo(0, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
    };
    const auto bytes = [](const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::string fields, surface, log;
    for (const int threads : {1, 2, 3, 8, 0})
    {
        SCOPED_TRACE(threads);
        StreamTest::TempFolder folder;
        const std::string path = folder.File("six.blob");
        write(path, false);
        std::ostringstream said;
        ASSERT_EQ(0, ProcessBlobFile(40, 0.1f, path, &said, nullptr, nullptr, nullptr, nullptr, threads))
            << said.str();
        ASSERT_EQ(0, ProcessBlobFile(40, 0.1f, BlendOutputPath(path, "e."), nullptr, nullptr, nullptr,
                                     nullptr, nullptr, threads));
        const std::string f = bytes(folder.File("00.e.six.blob")), s = bytes(BlendOutputPath(path, "b.e."));
        ASSERT_GT(f.size(), 1000u);
        ASSERT_GT(s.size(), 1000u);
        // The log says the meshes in their order, whatever thread computed them.
        std::string order;
        for (std::size_t at = said.str().find("FOR MESH #"); at != std::string::npos;
             at = said.str().find("FOR MESH #", at + 1))
            order += said.str()[at + 10];
        EXPECT_EQ("012345", order);
        if (threads == 1)
        {
            fields = f, surface = s;
            continue;
        }
        EXPECT_TRUE(f == fields) << "the blended fields differ";
        EXPECT_TRUE(s == surface) << "the average differs";
    }

    // A mesh whose inside cannot be told fails the pass with its own reason, whatever mesh after it failed or
    // was stopped meanwhile; progress asking to stop ends either pass without a reason and is asked nothing
    // more.
    for (const int threads : {1, 0})
    {
        SCOPED_TRACE(threads);
        StreamTest::TempFolder folder;
        const std::string path = folder.File("six.blob");
        write(path, true);
        std::string failure;
        EXPECT_EQ(-1, ProcessBlobFile(40, 0.1f, path, nullptr, nullptr, nullptr, &failure, nullptr, threads));
        EXPECT_EQ(0u, failure.find("The distance field of mesh 4 (lattice 40 x ")) << failure;
        const std::string again = folder.File("again.blob");
        write(again, false);
        int asked = 0;
        CProgressManager stop;
        stop.SetProgressCallback([](int, int, void* count) { return ++*static_cast<int*>(count) < 3; },
                                 &asked);
        failure.clear();
        EXPECT_EQ(-1, ProcessBlobFile(40, 0.1f, again, nullptr, &stop, nullptr, &failure, nullptr, threads));
        EXPECT_EQ("", failure);
        EXPECT_EQ(3, asked) << "no question after the stop answer";
        // The surface pass stopped at its first question while it forms the surface (after the read's
        // two steps) ends without a reason and asks nothing more.
        const std::string third = folder.File("third.blob");
        write(third, false);
        ASSERT_EQ(0, ProcessBlobFile(40, 0.1f, third, nullptr, nullptr, nullptr, nullptr, nullptr, threads));
        asked = 0;
        EXPECT_EQ(-1, ProcessBlobFile(40, 0.1f, BlendOutputPath(third, "e."), nullptr, &stop, nullptr, &failure,
                                      nullptr, threads));
        EXPECT_EQ("", failure);
        EXPECT_EQ(3, asked) << "no question after the stop answer";
    }
}
