/*
 * A match record is filled and reset on its own, then whole sets of records on a flat grid go
 * through ClassifyAnchors and SiftMatches. GridRecords gives one unmatched record per vertex, and
 * MatchAt then places chosen matches at a known height above their vertices, so each distance is
 * simply that height. The kinds seen are 1 for unmatched, 0 for a free match, -1 for an anchor and
 * -2 for an anchor whose neighbours are all anchors.
 */
#include "transfer/ClassifyMatches.h"
#include "transfer/MatchRecord.h"

#include "TransferTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Toolbox::CPoint;
using Toolbox::CVector;

TEST(MatchRecordTest, SetTurnsTheTemplateNormalOntoTheTarget)
{
    MatchRecord record;
    // Stale second-candidate values are planted so that the checks below show Set clearing them.
    record.useSecondCandidate = true;
    record.secondPosition = CPoint<float>(1, 2, 3);
    // m is n tilted by 1 radian about the x axis, and both have unit length.
    const CVector<float> n(0, 0, 1), m(0, std::sin(1.0f), std::cos(1.0f));
    record.Set(4, 9, CPoint<float>(1, 1, 1), m, n, 0.3f, 2.0f, 0);
    EXPECT_TRUE(record.matched);
    EXPECT_FALSE(record.useSecondCandidate);
    EXPECT_EQ(record.secondPosition.x, 0.0f);
    EXPECT_EQ(record.secondOrientation.w, 0.0f);
    EXPECT_EQ(record.targetVertex, 9);
    const CVector<float> turned = record.firstOrientation.Rotate(n);
    EXPECT_NEAR((turned - m).Length(), 0.0f, 1e-5f);
    // Equal normals: the identity.
    record.Set(4, -1, CPoint<float>(), n, n, 0, 0, 0);
    EXPECT_NEAR(record.firstOrientation.w, 1.0f, 1e-6f);

    record.Reset(7, false);
    EXPECT_EQ(record.templateVertex, 7);
    EXPECT_EQ(record.kind, 1);
    EXPECT_FALSE(record.matched);
}

// Records for every vertex of a 5 x 5 grid (spacing 1), unmatched.
std::vector<MatchRecord> GridRecords(const CMesh& mesh)
{
    std::vector<MatchRecord> records(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        records[static_cast<std::size_t>(v)].Reset(v, false);
    return records;
}

void MatchAt(std::vector<MatchRecord>& records, const CMesh& mesh, int v, float dz, int kind)
{
    CPoint<float> p = mesh.GetVertex(v);
    p.z += dz;
    records[static_cast<std::size_t>(v)].Set(v, -1, p, CVector<float>(0, 0, 1), CVector<float>(0, 0, 1), 0, 0,
                                             kind);
}

TEST(ClassifyMatchesTest, AnchorsAndSiftingLimits)
{
    const CMesh grid = MakeGridMesh(5, 1.0f);
    std::vector<MatchRecord> records = GridRecords(grid);
    for (const int v : {0, 1, 5, 6})
        MatchAt(records, grid, v, 0.0f, 0);
    MatchAt(records, grid, 7, 0.2f, 0);  // 0.04 is not below 0.005: stays free
    MatchAt(records, grid, 8, 0.05f, 0); // 0.0025: anchor
    MatchAt(records, grid, 13, 3.0f, 0); // first candidate far, the smoothed second on the vertex
    // The second candidate is written after MatchAt, because Set inside it switches the candidate
    // off and zeroes its position.
    records[13].useSecondCandidate = true;
    records[13].secondPosition = grid.GetVertex(13);
    MatchAt(records, grid, 24, 0.0f, -2); // already without free neighbours: left alone
    // The expected 1 fits vertex 0, the one record newly raised to -2; vertex 24 had that kind
    // before the call. Vertex 1 stays at -1 because its neighbour 2 is unmatched.
    EXPECT_EQ(ClassifyAnchors(records, grid, 0.005f, 1.0f), 1);
    EXPECT_EQ(records[0].kind, -2); // every neighbour (1, 5, 6) is an anchor
    for (const int v : {1, 5, 6, 8, 13})
        EXPECT_EQ(records[static_cast<std::size_t>(v)].kind, -1) << v;
    EXPECT_EQ(records[7].kind, 0);
    EXPECT_EQ(records[24].kind, -2);
    EXPECT_EQ(records[2].kind, 1);

    // Heights 1.0 and 1.1 lie on either side of the limit 1.05. Vertex 12 is far beyond it yet
    // stays, being an anchor, while the dropped vertex 11 goes back to kind 1.
    const struct
    {
        int vertex;
        float distance;
        int kind;
        bool kept;
    } sifted[] = {{10, 1.0f, 0, true}, {11, 1.1f, 0, false}, {12, 5.0f, -1, true}, {14, 0.0f, 0, true}};
    records = GridRecords(grid);
    for (const auto& s : sifted)
        MatchAt(records, grid, s.vertex, s.distance, s.kind);
    EXPECT_EQ(SiftMatches(records, grid, 1.05f, 1.0f), 0);
    for (const auto& s : sifted)
    {
        const MatchRecord& r = records[static_cast<std::size_t>(s.vertex)];
        EXPECT_EQ(r.matched, s.kept) << s.vertex;
        EXPECT_EQ(r.kind, s.kept ? s.kind : 1) << s.vertex;
    }
    EXPECT_FALSE(records[3].matched);
}

} // namespace
