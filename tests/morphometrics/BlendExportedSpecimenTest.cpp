// Blend Meshes on files a project exported: a reflected specimen "Model1", paired with the atlas in the
// project, written as a PLY file with its landmark file beside the atlas's files as they were shared (whose
// landmark file predates "Model1" and names no pairing with it). The pairing Model1's file holds is the
// pairing: the two blend as they average. A file that truly lacks it is named with what it lacks.

#include "common/MeshVolume.h"
#include "common/MirrorScan.h"
#include "common/StoreSpecimen.h"

#include "morphometrics/BlendMeshes.h"

#include "project/CExportParameters.h"
#include "project/CMeshList.h"
#include "project/CMeshNameWeight.h"
#include "project/CarryPairingsToCopy.h"
#include "project/ReflectLandmarkData.h"
#include "project/RunExport.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

const std::string kShared = TESSOREL_TEST_DATA_DIR "/average-peg/";
const std::string kAtlas = "lapin_atlas_été";
const std::string kMoved = "lapin_déplacé";

class BlendExportedSpecimenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(scans);
        std::filesystem::create_directories(mirrored);
        for (const std::string& file : {kAtlas + ".ply", kAtlas + ".ply.corr"})
            std::filesystem::copy_file(kShared + file, scans + file);
        CopyScanMirrored(kShared, kMoved + ".ply", mirrored);
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", project));
        ASSERT_TRUE(database.Open(project));
        CImportQuestions questions;
        ASSERT_TRUE(database.ImportModelFile(kShared + kAtlas + ".ply", 0, questions, atlas));
        ASSERT_TRUE(database.ImportModelFile(mirrored + kMoved + ".ply", 0, questions, scan));
    }

    // The mirrored scan reflected back (no relabelling), stored as name; paired: as Import from C pairs it.
    int StoreReflection(const std::string& name, bool paired)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
            CMeshBlend::CMeshDatabase::Create(scan, &database));
        CMesh mesh;
        EXPECT_TRUE(storage->LoadMesh(mesh));
        MirrorMesh(mesh);
        CLandmarkData landmarks;
        landmarks.AssignFrom(ReadStoredLandmarks(database, scan));
        EXPECT_TRUE(ReflectSpecimenLandmarks(landmarks, ReflectMatchTolerance(landmarks), {}));
        const int copy = StoreSpecimen(database, name, mesh, landmarks);
        std::vector<std::string> partners;
        if (paired)
        {
            EXPECT_TRUE(CarryPairingsToCopy(database, scan, copy, partners));
        }
        return copy;
    }

    // Exports model id's mesh and landmark file into scans, as the Export dialog does.
    void Export(int id)
    {
        CExportParameters parameters;
        parameters.database = &database;
        parameters.folder = scans;
        parameters.jobs = {{CExportParameters::kPly, id},
                           {CExportParameters::kCorrespondences, database.FindChildByExtension(id, ".corr")}};
        ASSERT_TRUE(RunExport(parameters));
    }

    CBlendOutcome Blend(const std::string& name)
    {
        CMeshBlend::CMeshList list;
        list.Add(CMeshBlend::CMeshNameWeight::Create(scans, kAtlas + ".ply", 0.5f));
        list.Add(CMeshBlend::CMeshNameWeight::Create(scans, name + ".ply", 0.5f));
        CAlignmentOptions options;
        options.report = [this](const std::string& text) { words += text + "\n"; };
        CProgressManager progress;
        progress.SetMessageCallback(
            [](const char* text, void* self)
            {
                static_cast<BlendExportedSpecimenTest*>(self)->status = text;
                return true;
            },
            this);
        return BlendMeshes(list, progress, false, scans, options);
    }

    StreamTest::TempFolder temp;
    std::string scans = temp.File("scans/");
    std::string mirrored = temp.File("mirrored/");
    std::string project = temp.File("study.tess");
    CModelDatabase database;
    int atlas = 0, scan = 0;
    std::string words, status;
};

} // namespace

TEST_F(BlendExportedSpecimenTest, AnExportedReflectionBlendsWithTheAtlasAsItAverages)
{
    Export(StoreReflection("Model1", true));
    const CBlendOutcome outcome = Blend("Model1");
    EXPECT_EQ(2, outcome.filesWritten) << words;
    EXPECT_EQ(0u, status.find("Finished: 2 files were written")) << status;
    // The reflection is the moved bunny again: halfway to the atlas it encloses the bunny's volume.
    for (const std::string& name : {std::string("Model1"), kAtlas})
    {
        CMesh written;
        std::string error;
        ASSERT_TRUE(
            CPlyFile().Load(scans + BlendedMeshFileName(name, 0.5f), written, CProgressManager(), error))
            << error;
        EXPECT_NEAR(0.000755, SignedVolume(written), 0.00003) << name;
    }
}

TEST_F(BlendExportedSpecimenTest, AFileWithoutThePairingIsNamedWithWhatItLacks)
{
    Export(StoreReflection("Model2", false));
    const CBlendOutcome outcome = Blend("Model2");
    EXPECT_FALSE(outcome.aligned);
    EXPECT_EQ(0, outcome.filesWritten);
    EXPECT_NE(std::string::npos, words.find("Model2.ply.corr")) << words;
    EXPECT_NE(std::string::npos, words.find("\"" + kAtlas + ".ply\"")) << words;
    EXPECT_EQ(0u, status.find("The meshes could not be blended.")) << status;
}
