/*
 * Runs the mesh's patch segmentation on small fixture meshes and checks what it leaves behind: a
 * list of patch records per label set, one label per set on each knot, and a boundary measure per
 * vertex. A fixture is built with the mask below, Update does the work, and the results are read
 * afterwards, so each check depends on that call having run. Two helpers hold the checks that any
 * segmented mesh must pass, while the tests add the small-mesh, fold and repeat cases.
 */
#include "toolbox/CMesh.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using MeshFixtures::ValidityReport;

namespace
{

constexpr int kPatchMask = CMesh::kUpdateVertexNormals | CMesh::kUpdatePatchCurvature;

// Every vertex holds one label per set, and the labels of a set index its records, each record seeded at a
// vertex that carries its label.
void ExpectConsistentLabels(const CMesh& mesh)
{
    // The size is asserted before the loop because the loop indexes the sets up to kPatchSetCount.
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    const auto& sets = mesh.GetPatchSets();
    ASSERT_EQ(CMesh::kPatchSetCount, int(sets.size()));
    for (int s = 0; s < CMesh::kPatchSetCount; ++s)
    {
        SCOPED_TRACE(testing::Message() << "label set " << s);
        std::vector<bool> labelUsed(sets[s].size(), false);
        std::vector<bool> seedFound(sets[s].size(), false);
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
        {
            const CKnot& knot = mesh.GetKnot(v);
            ASSERT_EQ(CMesh::kPatchSetCount, knot.GetPatchLabelCount()) << "vertex " << v;
            // The label indexes both bool vectors below, so its range has to be asserted first.
            const int label = knot.GetPatchLabels()[s];
            ASSERT_GE(label, 0);
            ASSERT_LT(label, int(sets[s].size())) << "vertex " << v;
            labelUsed[label] = true;
            // Compared exactly, without a tolerance: a seed must be the very position of a vertex
            // that carries the label, not a point near one.
            if (sets[s][label].seed == mesh.GetVertex(v))
                seedFound[label] = true;
        }
        for (std::size_t label = 0; label < sets[s].size(); ++label)
        {
            EXPECT_TRUE(labelUsed[label]) << "patch " << label << " has no vertex";
            EXPECT_TRUE(seedFound[label]) << "patch " << label << " does not hold its seed";
        }
    }
}

void ExpectMeasureInUnitRange(const CMesh& mesh)
{
    const auto& measure = mesh.GetPatchBoundaryMeasure();
    ASSERT_EQ(std::size_t(mesh.GetVertexCount()), measure.size());
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int g = 0; g < 3; ++g)
        {
            EXPECT_GE(measure[v][g], 0.0f) << "vertex " << v;
            EXPECT_LE(measure[v][g], 1.0f) << "vertex " << v;
        }
}

} // namespace

// Four vertices lie below the limit of ten. The sets themselves still exist, kPatchSetCount of
// them, but hold no records, and neither labels nor measure are made.
TEST(CMeshPatchCurvatureTest, FewerThanTenVerticesGetEmptySets)
{
    CMesh tetrahedron = MeshFixtures::Tetrahedron(kPatchMask);
    tetrahedron.Update(CProgressManager());
    ASSERT_EQ(CMesh::kPatchSetCount, int(tetrahedron.GetPatchSets().size()));
    for (const auto& set : tetrahedron.GetPatchSets())
        EXPECT_TRUE(set.empty());
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(0, tetrahedron.GetKnot(v).GetPatchLabelCount());
    EXPECT_TRUE(tetrahedron.GetPatchBoundaryMeasure().empty());
}

TEST(CMeshPatchCurvatureTest, LabelsIndexRecordsAndMeasureIsNormalised)
{
    const CMesh meshes[] = {MeshFixtures::FlatGrid(12, kPatchMask), MeshFixtures::FoldedGrid(12, kPatchMask),
                            MeshFixtures::GridWithUnsetCornerTriangle(kPatchMask)};
    const char* names[] = {"FlatGrid", "FoldedGrid", "GridWithUnsetCornerTriangle"};
    for (int m = 0; m < 3; ++m)
    {
        SCOPED_TRACE(names[m]);
        CMesh mesh = meshes[m];
        mesh.Update(CProgressManager());
        ExpectConsistentLabels(mesh);
        ExpectMeasureInUnitRange(mesh);
        EXPECT_TRUE(mesh.IsValid()) << ValidityReport(mesh);
    }
}

TEST(CMeshPatchCurvatureTest, PatchesDoNotCrossASharpFold)
{
    // With n = 12 the fold is column 6. Vertex 29 has column 29 % 12 = 5 and counts as left,
    // vertex 31 has column 7 and counts as right, and vertex 30 lies on the fold, may belong to
    // either side and is skipped.
    const int n = 12;
    const int fold = n / 2;
    CMesh mesh = MeshFixtures::FoldedGrid(n, kPatchMask);
    mesh.Update(CProgressManager());
    for (int s = 0; s < CMesh::kPatchSetCount; ++s)
    {
        std::map<int, std::set<int>> sidesOfLabel; // -1 left face, +1 right face
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
        {
            const int column = v % n;
            if (column != fold)
                sidesOfLabel[mesh.GetKnot(v).GetPatchLabels()[s]].insert(column < fold ? -1 : 1);
        }
        for (const auto& [label, sides] : sidesOfLabel)
            EXPECT_EQ(1u, sides.size()) << "set " << s << " patch " << label << " spans the fold";
    }
}

TEST(CMeshPatchCurvatureTest, SegmentationIsReproducibleAndASecondRunAddsNothing)
{
    CMesh first = MeshFixtures::FoldedGrid(12, kPatchMask);
    CMesh second = MeshFixtures::FoldedGrid(12, kPatchMask);
    first.Update(CProgressManager());
    second.Update(CProgressManager());
    std::vector<std::size_t> recordCounts;
    for (int s = 0; s < CMesh::kPatchSetCount; ++s)
    {
        ASSERT_EQ(first.GetPatchSets()[s].size(), second.GetPatchSets()[s].size());
        recordCounts.push_back(first.GetPatchSets()[s].size());
    }
    for (int v = 0; v < first.GetVertexCount(); ++v)
        EXPECT_EQ(first.GetKnot(v).GetPatchLabels(), second.GetKnot(v).GetPatchLabels()) << "vertex " << v;

    // Taken by value, so the second run cannot change it and the last comparison is between two
    // separate results.
    const auto measure = first.GetPatchBoundaryMeasure();
    // Called directly on a mesh that already has labels and records. Both must be replaced:
    // appending would double the record counts and the labels per knot.
    first.ComputePatchCurvature();
    for (int s = 0; s < CMesh::kPatchSetCount; ++s)
        EXPECT_EQ(recordCounts[s], first.GetPatchSets()[s].size());
    for (int v = 0; v < first.GetVertexCount(); ++v)
        EXPECT_EQ(CMesh::kPatchSetCount, first.GetKnot(v).GetPatchLabelCount());
    EXPECT_EQ(measure, first.GetPatchBoundaryMeasure());
}
