// The species average end to end on sphere specimens stored as files: one closed surface written as PLY
// (never over an existing file), and what a missing specimen and a cancel give.

#include "AtlasScene.h"

#include "fields/ComputeSpeciesAverage.h"

#include "project/CMeshList.h"
#include "project/CMeshName.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

using CMeshBlend::CMeshList;
using CMeshBlend::CMeshName;
using Point = Toolbox::CPoint<float>;

namespace
{

// A specimen's file as the alignment's copies read it, whose own entry in the list cannot load the mesh:
// what the average's last step, placing it in the atlas's frame, meets when the atlas became unreadable.
class CUnreadableAtTheEnd : public CMeshBlend::CMeshInterface
{
public:
    explicit CUnreadableAtTheEnd(CMeshName* file) : m_file(file) {}
    CMeshInterface* Clone() const override { return m_file->Clone(); }
    bool LoadMesh(CMesh&) override { return false; }
    bool SaveMesh(const CMesh& mesh) override { return m_file->SaveMesh(mesh); }
    bool LoadLowResMesh(CMesh& mesh) override { return m_file->LoadLowResMesh(mesh); }
    bool ReadLandmarks(CLandmarkData& data, bool& newer) override
    {
        return m_file->ReadLandmarks(data, newer);
    }
    bool WriteLandmarks(const CLandmarkData& data) override { return m_file->WriteLandmarks(data); }
    std::string GetName() const override { return m_file->GetName(); }

private:
    std::unique_ptr<CMeshName> m_file;
};

// Three sphere specimens "atlas.ply", "s1.ply", "s2.ply" of one shape under rigid motions, as files with
// their landmark files.
class SpeciesAverageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<AtlasScene::Motion> motions = {
            [](const Point& p) { return p; },
            [](const Point& p) { return Point(0.8f * p.x - 0.6f * p.y + 2, 0.6f * p.x + 0.8f * p.y, p.z); },
            [](const Point& p) { return Point(p.x, 0.6f * p.y - 0.8f * p.z, 0.8f * p.y + 0.6f * p.z - 3); }};
        std::vector<CMeshBlend::CMeshData> specimens(motions.size());
        for (std::size_t k = 0; k < motions.size(); ++k)
            AtlasScene::MakeSphereSpecimen(
                specimens[k], k == 0 ? "atlas.ply" : "s" + std::to_string(k) + ".ply", motions[k]);
        for (std::size_t k = 1; k < specimens.size(); ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        for (CMeshBlend::CMeshData& specimen : specimens)
        {
            std::unique_ptr<CMeshName> file(
                CMeshName::Create(folder, specimen.GetLandmarks().GetModelName()));
            ASSERT_TRUE(file->SaveMesh(specimen.GetMesh()));
            ASSERT_TRUE(file->WriteLandmarks(specimen.GetLandmarks()));
        }
        std::filesystem::create_directories(folder + "work/");
    }

    CSpeciesAverageResult Run(const std::vector<std::string>& names, const CProgressManager& progress,
                              CMesh& average, std::string& written,
                              const CProgressManager& work = CProgressManager(), std::ostream* log = nullptr,
                              bool atlasUnreadableAtTheEnd = false,
                              const std::function<void(CSpeciesAverageInput&)>& adjust = {})
    {
        CMeshList list;
        for (const std::string& name : names)
            if (atlasUnreadableAtTheEnd && list.GetCount() == 0)
                list.Add(new CUnreadableAtTheEnd(CMeshName::Create(folder, name)));
            else
                list.Add(CMeshName::Create(folder, name));
        CSpeciesAverageInput input;
        input.specimens = &list;
        input.folder = folder + "work/";
        input.resolution = 40;
        input.plyPath = folder + "project average.ply";
        if (adjust)
            adjust(input);
        CAlignmentOptions options;
        options.report = [this](const std::string& text) { messages.push_back(text); };
        return ComputeSpeciesAverage(input, progress, work, average, written, options, log);
    }

    StreamTest::TempFolder temp;
    std::string folder = temp.File("");
    std::vector<std::string> messages;
};

} // namespace

TEST_F(SpeciesAverageTest, AveragesIntoOneClosedSphereWrittenBesideWithoutOverwriting)
{
    std::vector<std::pair<int, int>> steps;
    CProgressManager progress;
    progress.SetProgressCallback(
        [](int step, int total, void* out)
        {
            static_cast<std::vector<std::pair<int, int>>*>(out)->emplace_back(step, total);
            return true;
        },
        &steps);
    CMesh average;
    std::string written;
    ASSERT_EQ(CSpeciesAverageResult::Done, Run({"atlas.ply", "s1.ply", "s2.ply"}, progress, average, written))
        << (messages.empty() ? "" : messages.front());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}), steps);
    EXPECT_EQ(folder + "project average.ply", written);
    EXPECT_EQ("", ClosedManifoldReport(average, 2));
    // Colourless specimens give a colourless average (drawn in the surface colour, not black).
    EXPECT_FALSE(average.IsColored());
    // A sphere: every vertex about equally far from the centre.
    Toolbox::CVector<double> mean(0, 0, 0);
    for (int v = 0; v < average.GetVertexCount(); ++v)
        mean +=
            Toolbox::CVector<double>(average.GetVertex(v).x, average.GetVertex(v).y, average.GetVertex(v).z);
    mean *= 1.0 / average.GetVertexCount();
    double nearest = 1e30, farthest = 0;
    for (int v = 0; v < average.GetVertexCount(); ++v)
    {
        const auto& p = average.GetVertex(v);
        const double r = std::sqrt((p.x - mean.x) * (p.x - mean.x) + (p.y - mean.y) * (p.y - mean.y) +
                                   (p.z - mean.z) * (p.z - mean.z));
        nearest = std::min(nearest, r);
        farthest = std::max(farthest, r);
    }
    EXPECT_LT(farthest - nearest, 0.15 * farthest);
    // Ready to draw: vertex normals point outward.
    ASSERT_EQ(average.GetVertexCount(), average.GetVertexNormalCount());
    int inward = 0;
    for (int v = 0; v < average.GetVertexCount(); ++v)
    {
        const auto& p = average.GetVertex(v);
        const auto& n = average.GetVertexNormal(v);
        inward += (p.x - mean.x) * n.x + (p.y - mean.y) * n.y + (p.z - mean.z) * n.z > 0 ? 0 : 1;
    }
    EXPECT_EQ(0, inward);

    CMesh stored;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(written, stored, CProgressManager(), error)) << error;
    EXPECT_EQ(average.GetTriangleCount(), stored.GetTriangleCount());

    // A second average does not replace the first file.
    CMesh again;
    ASSERT_EQ(CSpeciesAverageResult::Done, Run({"atlas.ply", "s1.ply"}, CProgressManager(), again, written));
    EXPECT_EQ(folder + "project average (2).ply", written);
    EXPECT_TRUE(CPlyFile().Load(folder + "project average.ply", stored, CProgressManager(), error));
    EXPECT_EQ(average.GetTriangleCount(), stored.GetTriangleCount());
}

TEST_F(SpeciesAverageTest, MissingSpecimenFailsAndCancelStops)
{
    CMesh average;
    std::string written;
    EXPECT_EQ(CSpeciesAverageResult::Failed,
              Run({"atlas.ply", "gone.ply"}, CProgressManager(), average, written));
    EXPECT_EQ(std::vector<std::string>{"The species average failed at step 1 of 5 (aligning the specimens by "
                                       "their landmarks): Could not open file: gone.ply"},
              messages);
    messages.clear();
    EXPECT_EQ(CSpeciesAverageResult::Failed, Run({"atlas.ply"}, CProgressManager(), average, written));
    EXPECT_EQ(std::vector<std::string>{"The species average failed at step 1 of 5 (aligning the specimens by "
                                       "their landmarks): a species average needs two specimens, or one and "
                                       "an atlas that aligns it; 1 was given."},
              messages);

    CProgressManager progress;
    progress.SetProgressCallback([](int step, int, void*) { return step < 3; }, nullptr);
    EXPECT_EQ(CSpeciesAverageResult::Cancelled, Run({"atlas.ply", "s1.ply"}, progress, average, written));
    EXPECT_EQ(0, average.GetVertexCount());
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "project average.ply"));
}

// Every failure names its step and its reason: the lattice's limit, the file that could not be written.
// An atlas that only aligns the one specimen averaged is no failure.
TEST_F(SpeciesAverageTest, EveryFailureNamesItsStepAndReason)
{
    struct Case
    {
        std::function<void(CSpeciesAverageInput&)> adjust;
        std::string message; // empty: the average is done
    };
    const std::string missing = folder + "no such folder/project average.ply";
    const std::vector<Case> cases = {
        {[](CSpeciesAverageInput& input) { input.resolution = 4000; },
         "The species average failed at step 2 of 5 (computing the distance fields): Resolution 4000 is "
         "outside 2..2048, the lattice's limits."},
        {[&](CSpeciesAverageInput& input) { input.plyPath = missing; },
         "The species average failed at step 5 of 5 (writing the average): the average could not be written "
         "to " + missing + ": "},
        {[](CSpeciesAverageInput& input) { input.atlasAveraged = false; }, ""},
    };
    for (const Case& c : cases)
    {
        messages.clear();
        CMesh average;
        std::string written;
        const CSpeciesAverageResult result = Run({"atlas.ply", "s1.ply"}, CProgressManager(), average, written,
                                                 CProgressManager(), nullptr, false, c.adjust);
        if (c.message.empty())
        {
            EXPECT_EQ(CSpeciesAverageResult::Done, result) << (messages.empty() ? "" : messages.front());
            EXPECT_GT(average.GetVertexCount(), 0);
            continue;
        }
        EXPECT_EQ(CSpeciesAverageResult::Failed, result);
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(0u, messages[0].rfind(c.message, 0)) << messages[0];
        std::cout << "[ message  ] " << messages[0] << "\n";
    }
}

// Cancel while the first specimen's distance field is computed: the work's first question after the
// lattice's box was taken (asked before each specimen after the first is read for it), asked as the field
// begins, answers stop, and the average ends there, cancelled, asking nothing more: the transform does not
// finish, no other specimen's field is added (nor said in the log) and nothing is written.
TEST_F(SpeciesAverageTest, CancelInsideAFieldStopsTheAverageThere)
{
    struct Answers
    {
        int step = 0;          // the last of the five steps reported
        int blendingAsks = 0;  // the work's questions since step 2
        int asksAfterStop = 0; // questions after the stop answer
    } answers;
    CProgressManager steps, work;
    steps.SetProgressCallback(
        [](int step, int, void* data)
        {
            static_cast<Answers*>(data)->step = step;
            return true;
        },
        &answers);
    work.SetProgressCallback(
        [](int, int, void* data)
        {
            auto& a = *static_cast<Answers*>(data);
            if (a.step < 2)
                return true;
            constexpr int kBoxAsks = 2; // the box asks before the second and third specimen
            if (++a.blendingAsks > kBoxAsks + 1)
                ++a.asksAfterStop;
            return a.blendingAsks <= kBoxAsks;
        },
        &answers);
    std::ostringstream log;
    CMesh average;
    std::string written;
    EXPECT_EQ(CSpeciesAverageResult::Cancelled,
              Run({"atlas.ply", "s1.ply", "s2.ply"}, steps, average, written, work, &log));
    EXPECT_EQ(2, answers.step);
    EXPECT_EQ(1, answers.asksAfterStop) << "only the driver's own check that the stop was asked for";
    EXPECT_NE(std::string::npos, log.str().find("CALCULATING FIELDS FOR MESH #0"));
    EXPECT_EQ(std::string::npos, log.str().find("Closest point transform took")) << log.str();
    EXPECT_EQ(std::string::npos, log.str().find("MESH #1"));
    EXPECT_EQ(0, average.GetVertexCount());
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "project average.ply"));
}

// Cancel at each of the work's questions while the surface is extracted and measured against the scans
// (step 3) and once it is written: the average ends there, cancelled, with no later step begun, nothing
// read back or written, and at most the driver's own check that the stop was asked for asked after it.
// Questions are told apart by what they report: a run stops at the first time a question is asked. The
// polls within a phase ask as time passes, and the measures report how far their threads have come, so a
// question asked late in a phase may not come again in another run: such a run is passed over, and every
// phase's own questions (at least its end) must have stopped a run.
TEST_F(SpeciesAverageTest, CancelAtEveryQuestionOfTheSurfaceStopsTheAverageThere)
{
    using Question = std::pair<int, int>; // inner, innerTotal
    struct Answers
    {
        int step = 0;
        std::map<Question, int> asked; // per question of step 3, how often
        Question stopAt{-1, -1};
        int occurrence = 0;    // of stopAt answered with stop
        int asksAfterStop = 0; // questions after the stop answer
        bool stopped = false;
    };
    CProgressManager steps, work;
    const auto run = [&](Answers& answers, std::ostringstream& log, CMesh& average, std::string& written)
    {
        steps.SetProgressCallback(
            [](int step, int, void* data)
            {
                static_cast<Answers*>(data)->step = step;
                return true;
            },
            &answers);
        work.SetProgressCallback(
            [](int inner, int total, void* data)
            {
                auto& a = *static_cast<Answers*>(data);
                if (a.stopped)
                    ++a.asksAfterStop;
                else if (a.step == 3)
                    a.stopped =
                        ++a.asked[{inner, total}] == a.occurrence && a.stopAt == Question{inner, total};
                return !a.stopped;
            },
            &answers);
        return Run({"atlas.ply", "s1.ply"}, steps, average, written, work, &log);
    };
    Answers whole;
    {
        std::ostringstream log;
        CMesh average;
        std::string written;
        ASSERT_EQ(CSpeciesAverageResult::Done, run(whole, log, average, written));
        std::filesystem::remove(written);
    }
    // The surface's phases (fields read, cut, coloured, openings, enclosing parts, three measures) and its
    // writing, over a thousand steps.
    ASSERT_GE(whole.asked.size(), 9u);
    ASSERT_EQ(1, whole.asked[Question(1, 1)]);
    int stops = 0;
    for (const auto& [question, count] : whole.asked)
    {
        SCOPED_TRACE(std::to_string(question.first) + " of " + std::to_string(question.second));
        std::filesystem::remove_all(folder + "work/");
        std::filesystem::create_directories(folder + "work/");
        Answers answers;
        answers.stopAt = question;
        answers.occurrence = 1;
        std::ostringstream log;
        CMesh average;
        std::string written;
        const CSpeciesAverageResult result = run(answers, log, average, written);
        if (!answers.stopped)
        {
            std::filesystem::remove(written);
            continue; // asked late in a phase in the whole run, not in this one
        }
        ++stops;
        EXPECT_EQ(CSpeciesAverageResult::Cancelled, result);
        EXPECT_EQ(3, answers.step);
        EXPECT_LE(answers.asksAfterStop, 1);
        EXPECT_EQ(std::string::npos, log.str().find("Extracting meshes from step")) << "nothing read back";
        EXPECT_EQ(0, average.GetVertexCount());
        EXPECT_FALSE(std::filesystem::exists(folder + "project average.ply"));
    }
    EXPECT_GE(stops, 9) << "every phase's end stopped a run";
}

// When the finished average cannot be placed in the atlas's frame (the atlas became unreadable), it is
// kept as blended, written and shown, and a message says so.
TEST_F(SpeciesAverageTest, AnAverageThatCannotTakeTheAtlasFrameIsKeptInTheBlendedFrame)
{
    CMesh average;
    std::string written;
    ASSERT_EQ(CSpeciesAverageResult::Done, Run({"atlas.ply", "s1.ply"}, CProgressManager(), average, written,
                                               CProgressManager(), nullptr, true));
    EXPECT_EQ(
        std::vector<std::string>{
            "The average could not be placed in the frame of the atlas [atlas.ply]: it is "
            "kept in the frame of the blended specimens."},
        messages);
    EXPECT_EQ("", ClosedManifoldReport(average, 2));
    EXPECT_TRUE(std::filesystem::exists(written));
}

