// A scan whose triangles all face inward (as mirrored or badly exported scans come), beside the atlas scan
// of tests/data/average-peg: every computation that loads it decides its outside once, so that the curve
// and patch samples of the exports and of the tree's alignment, and the meshes Blend Meshes writes, are
// those of the same scan facing out, and the closing words say it was turned.

#include "ScanAverage.h"
#include "common/MeshVolume.h"
#include "common/MirrorScan.h"

#include "morphometrics/BlendMeshes.h"
#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/CSpecimenPoints.h"
#include "morphometrics/ExtractAtlasLandmarkPoints.h"
#include "morphometrics/MultiMeshLoaders.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"
#include "project/CMeshNameWeight.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using CMeshBlend::CMeshList;
using CMeshBlend::CMeshNameWeight;

namespace
{

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";
const std::string kAtlas = "lapin_atlas_été.ply";
const std::string kMoved = "lapin_déplacé.ply";

// Copies a scan and its landmark file into folder, its triangles turned over when insideOut; with
// placedInsideOut its landmark normals face inward, as landmarks placed on the inside-out scan have them.
void Copy(const std::string& name, const std::string& folder, bool insideOut, bool placedInsideOut = false)
{
    std::unique_ptr<CMeshNameWeight> source(CMeshNameWeight::Create(kScans, name, 1));
    std::unique_ptr<CMeshNameWeight> copy(CMeshNameWeight::Create(folder, name, 1));
    CMesh mesh;
    ASSERT_TRUE(source->LoadMesh(mesh));
    if (insideOut)
        mesh = ScanAverage::TurnTriangles(mesh, [](int) { return true; });
    CLandmarkData landmarks;
    bool newer = false;
    ASSERT_TRUE(source->ReadLandmarks(landmarks, newer));
    for (int p = 0; placedInsideOut && p < landmarks.GetNumberOfPoints(); ++p)
    {
        CLandmarkPoint point = landmarks.GetPoint(p);
        point.normal = point.normal * -1.0f;
        landmarks.SetPointRecord(p, point);
    }
    ASSERT_TRUE(copy->SaveMesh(mesh));
    ASSERT_TRUE(copy->WriteLandmarks(landmarks));
}

// Copies a scan and its landmark file into folder mirrored (x to -x): its corner order kept, so that it
// faces inward as stored, as a left element's scan beside right ones; every landmark point, its ray and its
// normal mirrored likewise.
void CopyMirrored(const std::string& name, const std::string& folder)
{
    CopyScanMirrored(kScans, name, folder);
}

// The atlas and the moved scan, the second facing out in one folder and inside out in the other.
class InsideOutScanTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const bool insideOut : {false, true})
        {
            std::filesystem::create_directories(Folder(insideOut));
            Copy(kAtlas, Folder(insideOut), false);
            Copy(kMoved, Folder(insideOut), insideOut);
        }
    }

    std::string Folder(bool insideOut) const { return insideOut ? inward : outward; }

    CMeshList List(bool insideOut, float movedWeight = 1) const
    {
        CMeshList list;
        list.Add(CMeshNameWeight::Create(Folder(insideOut), kAtlas, 1 - movedWeight));
        list.Add(CMeshNameWeight::Create(Folder(insideOut), kMoved, movedWeight));
        return list;
    }

    CAlignmentOptions Options()
    {
        CAlignmentOptions options;
        options.report = [this](const std::string& text)
        {
            words += text + "\n";
            last = text;
        };
        return options;
    }

    std::string last; // the last message reported
    StreamTest::TempFolder temp;
    std::string outward = temp.File("out/"), inward = temp.File("in/");
    std::string words;
};

// The largest distance between rows of two point sets of one layout.
float Farthest(const CSimplePointSet& a, const CSimplePointSet& b)
{
    EXPECT_EQ(a.GetCount(), b.GetCount());
    float farthest = 0;
    for (int i = 0; i < std::min(a.GetCount(), b.GetCount()); ++i)
        farthest = std::max(farthest, (*a.GetPoint(i) - *b.GetPoint(i)).Length());
    return farthest;
}

} // namespace

// The moved scan's rows as the export (and a plug-in's input) lists them, and as the tree's alignment
// computes them: inside out they are those of the scan facing out, every curve and patch sample on the
// near wall, whether its landmarks were placed on it facing out or inside out; and the words name the
// scan that was turned.
TEST_F(InsideOutScanTest, CurveAndPatchSamplesAreThoseOfTheScanFacingOut)
{
    const struct
    {
        const char* name;
        std::function<CSimplePointSet(bool)> rows;
    } paths[] = {
        {"export",
         [this](bool insideOut)
         {
             std::vector<CSpecimenPoints> out;
             std::unique_ptr<CMeshNameWeight> atlas(CMeshNameWeight::Create(Folder(insideOut), kAtlas, 1));
             CMeshList others;
             others.Add(CMeshNameWeight::Create(Folder(insideOut), kMoved, 1));
             EXPECT_TRUE(ExtractAtlasLandmarkPoints(*atlas, others, nullptr, nullptr, out, CProgressManager(),
                                                    nullptr, false, Options().report))
                 << words;
             EXPECT_EQ(2u, out.size());
             const bool sampled =
                 std::any_of(out.back().Names.begin(), out.back().Names.end(),
                             [](const std::string& n) { return n[0] == 'C' || n[0] == 'P'; });
             EXPECT_TRUE(sampled) << "the scans carry curves or patches";
             return out.size() == 2 ? out.back().Points : CSimplePointSet();
         }},
        {"tree alignment",
         [this](bool insideOut)
         {
             std::vector<CMeshBlend::CMeshData> specimens;
             CLandmarkPointSets sets;
             CSimplePointSet points;
             EXPECT_TRUE(LoadLandmarkPointSets(List(insideOut), CProgressManager(), false, specimens, sets,
                                               false, points, Options()))
                 << words;
             return points;
         }},
    };
    for (const bool placedInsideOut : {false, true})
    {
        Copy(kMoved, Folder(true), true, placedInsideOut);
        for (const auto& path : paths)
        {
            SCOPED_TRACE(std::string(path.name) + (placedInsideOut ? ", placed inside out" : ""));
            words.clear();
            const CSimplePointSet facingOut = path.rows(false);
            EXPECT_EQ(std::string::npos, words.find("was turned")) << words;
            words.clear();
            const CSimplePointSet insideOut = path.rows(true);
            ASSERT_GT(facingOut.GetCount(), 0);
            EXPECT_LE(Farthest(facingOut, insideOut), 1e-5f);
            EXPECT_NE(std::string::npos, words.find("The scan \"" + kMoved + "\" was turned before "))
                << words;
            EXPECT_NE(std::string::npos, words.find("(it was inside out)")) << words;
        }
    }
}

// Tools > Blend Meshes of the atlas and the inside-out scan at weights 0.5: the written meshes enclose
// the volume the pair facing out gives, and the closing words name the turned scan.
TEST_F(InsideOutScanTest, BlendMeshesWritesTheShapesOfTheScanFacingOut)
{
    std::vector<double> volumes[2];
    for (const bool insideOut : {false, true})
    {
        words.clear();
        const CBlendOutcome outcome =
            BlendMeshes(List(insideOut, 0.5f), CProgressManager(), false, Folder(insideOut), Options());
        ASSERT_TRUE(outcome.aligned) << words;
        for (const std::string& name : {kAtlas, kMoved})
        {
            CMesh written;
            std::string error;
            const std::string file = Folder(insideOut) + BlendedMeshFileName(name, 0.5f);
            ASSERT_TRUE(CPlyFile().Load(file, written, CProgressManager(), error)) << file << error;
            volumes[insideOut].push_back(SignedVolume(written));
        }
        // Said with the closing words, not in a message of its own that would hold the run.
        EXPECT_EQ(insideOut,
                  last.find("The scan \"" + kMoved + "\" was turned before blending") != std::string::npos)
            << words;
        EXPECT_EQ(0u, last.find("Finished: ")) << last;
    }
    for (std::size_t k = 0; k < 2; ++k)
    {
        EXPECT_GT(volumes[0][k], 0);
        EXPECT_NEAR(volumes[0][k], volumes[1][k], 1e-4 * volumes[0][k]) << k;
    }
}

// Tools > Blend Meshes of the atlas and the moved scan mirrored at weights 0.5: the mirror image is refused
// by name, with the program's way to mirror it back, before anything is aligned or written; its inward
// facing is never called inside out.
TEST_F(InsideOutScanTest, BlendMeshesRefusesAMirrorImageByNameBeforeWriting)
{
    CopyMirrored(kMoved, Folder(true));
    words.clear();
    const CBlendOutcome outcome =
        BlendMeshes(List(true, 0.5f), CProgressManager(), false, Folder(true), Options());
    EXPECT_FALSE(outcome.aligned);
    EXPECT_EQ(0, outcome.filesWritten);
    for (const std::string& name : {kAtlas, kMoved})
        EXPECT_FALSE(std::filesystem::exists(Folder(true) + BlendedMeshFileName(name, 0.5f))) << name;
    EXPECT_EQ(0u, words.find("\"" + kMoved + "\" is a mirror image of the atlas \"" + kAtlas + "\": "))
        << words;
    EXPECT_NE(std::string::npos, words.find("Reflect > A")) << words;
    EXPECT_NE(std::string::npos, words.find(", and blend again.")) << words;
    // Import from C pairs the copy: no pairing step is left to the user.
    EXPECT_NE(std::string::npos, words.find("(\"Model\" and a number) paired with the atlas as \"" + kMoved +
                                            "\" is; blend with the new specimen"))
        << words;
    EXPECT_EQ(std::string::npos, words.find("Edit > Correspondences")) << words;
    EXPECT_EQ(std::string::npos, words.find("inside out")) << words;
}

// The moved scan mirrored without its landmarks (its landmark file as it was, x not negated): Blend Meshes
// names it for its landmarks, which lie off its scan while their mirror images lie on it, before anything
// is written, and never calls it a mirror image of the atlas.
TEST_F(InsideOutScanTest, BlendMeshesNamesAScanMirroredWithoutItsLandmarksForThem)
{
    CopyMirrored(kMoved, Folder(true));
    std::filesystem::copy_file(kScans + kMoved + ".corr", Folder(true) + kMoved + ".corr",
                               std::filesystem::copy_options::overwrite_existing);
    words.clear();
    const CBlendOutcome outcome =
        BlendMeshes(List(true, 0.5f), CProgressManager(), false, Folder(true), Options());
    EXPECT_FALSE(outcome.aligned);
    EXPECT_EQ(0, outcome.filesWritten);
    EXPECT_EQ(0u, words.find("The landmarks of \"" + kMoved + "\" lie off its scan: ")) << words;
    EXPECT_NE(std::string::npos,
              words.find("the scan was mirrored without its landmarks, or they without it."))
        << words;
    EXPECT_EQ(std::string::npos, words.find("mirror image")) << words;
}
