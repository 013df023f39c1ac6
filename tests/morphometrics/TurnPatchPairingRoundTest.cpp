// A patch pairing turned round for the other specimen, against the atlas point computation's own reading of
// a pairing: two specimens on one plane whose patches are the same nine points, one grid mirrored and turned
// against the other (the four turns, mirrored and not). Whichever of the two is the atlas, and whichever
// landmark file holds the pairing (Blend Meshes completes the other), the patch's samples pair with the same
// points of the surface.

#include "AtlasScene.h"

#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/PairFilesWithAtlas.h"

#include "landmarks/OrientPatchGrid.h"
#include "landmarks/TurnPatchPairingRound.h"

#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

using CMeshBlend::CMeshData;
using CPatchPairing = COneWayCurveCorrespondence::CPatchPairing;

namespace
{

constexpr float kTolerance = 1e-4f;

// The atlas scene's landmarks named name, its patch's grid mirrored (flip) and then turned (turns).
void Build(CMeshData& specimen, const std::string& name, bool flip, int turns)
{
    AtlasScene::MakePlane(specimen.GetMesh());
    CLandmarkData& data = specimen.GetLandmarks();
    const AtlasScene::CPrimitives p = AtlasScene::BuildAtlas(data);
    data.SetModelName(name);
    if (flip)
        data.FlipPatch(p.patch);
    for (int t = 0; t < turns; ++t)
        data.RotatePatch(p.patch, true);
}

// The orientation that makes the patch grid of from the grid of onto (both of patch 0): the pairing that
// from holds with onto (from's grid, oriented so, is onto's as stored).
CPatchPairing TruePairing(const CLandmarkData& from, const CLandmarkData& onto)
{
    const std::array<int, 9> other = onto.GetPatch(0).GetPointIndices();
    for (const bool flip : {false, true})
        for (int turns = 0; turns < 4; ++turns)
            if (OrientPatchGrid(from.GetPatch(0).GetPointIndices(), flip, turns) == other)
                return {0, 0, flip, turns};
    ADD_FAILURE() << "no orientation matches";
    return {};
}

void HoldPairing(CLandmarkData& data, const std::string& other, const CPatchPairing& pair)
{
    data.SelectCorrespondence(other);
    data.GetActiveCorrespondence()->SetPatchPair(pair.a, pair.b, pair.flip, pair.rotation);
}

// Atlas and specimen as Blend Meshes pairs them from their files, then the computed patch rows of both:
// they must lie on the same points.
void ExpectSameSamples(std::vector<CMeshData>& specimens)
{
    std::vector<std::string> messages;
    const auto report = [&](const std::string& text) { messages.push_back(text); };
    ASSERT_TRUE(PairFilesWithAtlas(specimens, "blend", report));
    CLandmarkPointSets sets;
    ASSERT_TRUE(ComputeAtlasLandmarkPoints(specimens, sets, CProgressManager(), true, nullptr, nullptr, false,
                                           nullptr, false, report))
        << (messages.empty() ? "" : messages.front());
    const CSpecimenPoints& atlas = sets.PointSets[0];
    const CSpecimenPoints& other = sets.PointSets[1];
    ASSERT_EQ(25, atlas.Points.GetCount());
    ASSERT_EQ(atlas.Names, other.Names);
    for (int r = 0; r < atlas.Points.GetCount(); ++r)
    {
        const auto& p = *atlas.Points.GetPoint(r);
        const auto& q = *other.Points.GetPoint(r);
        EXPECT_NEAR(0, std::abs(p.x - q.x) + std::abs(p.y - q.y) + std::abs(p.z - q.z), kTolerance)
            << atlas.Names[static_cast<std::size_t>(r)];
    }
}

} // namespace

TEST(TurnPatchPairingRoundTest, ThePairingEitherWayRoundPairsTheSameSamples)
{
    for (const bool flip : {false, true})
        for (int turns = 0; turns < 4; ++turns)
        {
            SCOPED_TRACE(std::string(flip ? "mirrored, " : "") + std::to_string(turns) + " quarter turns");
            std::vector<CMeshData> pair(2);
            Build(pair[0], "x.ply", false, 0);
            Build(pair[1], "y.ply", flip, turns);
            const CPatchPairing xy = TruePairing(pair[0].GetLandmarks(), pair[1].GetLandmarks());
            const CPatchPairing yx = TruePairing(pair[1].GetLandmarks(), pair[0].GetLandmarks());
            const CPatchPairing turned = TurnPatchPairingRound(xy);
            EXPECT_EQ(yx.flip, turned.flip);
            EXPECT_EQ(yx.rotation, turned.rotation);
            EXPECT_EQ(xy.rotation, TurnPatchPairingRound(turned).rotation);

            // Each file alone holds the pairing, each file the atlas: four runs, one pairing of samples.
            for (const bool xHolds : {true, false})
                for (const bool xIsAtlas : {true, false})
                {
                    SCOPED_TRACE(std::string(xHolds ? "x" : "y") + " holds the pairing, " +
                                 (xIsAtlas ? "x" : "y") + " is the atlas");
                    std::vector<CMeshData> specimens(2);
                    Build(specimens[xIsAtlas ? 0 : 1], "x.ply", false, 0);
                    Build(specimens[xIsAtlas ? 1 : 0], "y.ply", flip, turns);
                    CMeshData& x = specimens[xIsAtlas ? 0 : 1];
                    CMeshData& y = specimens[xIsAtlas ? 1 : 0];
                    if (xHolds)
                        HoldPairing(x.GetLandmarks(), "y.ply", xy);
                    else
                        HoldPairing(y.GetLandmarks(), "x.ply", yx);
                    ExpectSameSamples(specimens);
                }
        }
}

TEST(TurnPatchPairingRoundTest, ANegativeRotationTurnsNothingEitherWay)
{
    const CPatchPairing turned = TurnPatchPairingRound({2, 5, false, -1});
    EXPECT_EQ(5, turned.a);
    EXPECT_EQ(2, turned.b);
    EXPECT_FALSE(turned.flip);
    EXPECT_EQ(0, turned.rotation);
}
