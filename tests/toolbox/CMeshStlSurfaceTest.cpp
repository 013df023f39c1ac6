// Curvature, region growing and the patch segmentation of a mesh whose facets keep their corners apart (an
// STL mesh read by earlier versions, as projects still hold it) must see the same surface as the
// shared-vertex mesh it was made from.
#include "MeshFixtures.h"
#include "NoisySphere.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CStlFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{

using Key = std::array<float, 3>;

Key KeyOf(const Toolbox::CPoint<float>& p)
{
    return {p.x, p.y, p.z};
}

class CMeshStlSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_shared = NoisySphere::Make(8, 0.08f);
        m_stl = MeshFixtures::SeparateFacets(m_shared);
        ASSERT_EQ(3 * m_stl.GetTriangleCount(), m_stl.GetVertexCount());
        for (CMesh* mesh : {&m_shared, &m_stl})
        {
            mesh->ComputeBounds();
            mesh->ComputeVertexNormals();
        }
        for (int i = 0; i < m_shared.GetVertexCount(); ++i)
            m_sharedIndex[KeyOf(m_shared.GetVertex(i))] = i;
    }

    // The shared vertex at the position of STL vertex i.
    int SharedOf(int i) const
    {
        const auto found = m_sharedIndex.find(KeyOf(m_stl.GetVertex(i)));
        return found == m_sharedIndex.end() ? -1 : found->second;
    }

    std::set<Key> Positions(const CMesh& mesh, const std::set<int>& vertices) const
    {
        std::set<Key> keys;
        for (const int v : vertices)
            keys.insert(KeyOf(mesh.GetVertex(v)));
        return keys;
    }

    CMesh m_shared;
    CMesh m_stl;
    std::map<Key, int> m_sharedIndex;
};

} // namespace

TEST_F(CMeshStlSurfaceTest, CurvatureEqualsTheSharedVertexSurface)
{
    ASSERT_TRUE(m_shared.ComputeCurvature());
    ASSERT_TRUE(m_stl.ComputeCurvature());
    const float scale = std::max(std::abs(m_shared.GetCurvatureMin()), std::abs(m_shared.GetCurvatureMax()));
    ASSERT_GT(scale, 0.0f);
    EXPECT_NEAR(m_shared.GetCurvatureMin(), m_stl.GetCurvatureMin(), 1e-4f * scale);
    EXPECT_NEAR(m_shared.GetCurvatureMax(), m_stl.GetCurvatureMax(), 1e-4f * scale);
    for (int i = 0; i < m_stl.GetVertexCount(); ++i)
    {
        const int shared = SharedOf(i);
        ASSERT_GE(shared, 0);
        ASSERT_NEAR(m_shared.GetCurvature()[shared], m_stl.GetCurvature()[i], 1e-4f * scale) << "vertex " << i;
    }
}

TEST_F(CMeshStlSurfaceTest, RegionGrowsAcrossFacetsAsOnTheSharedSurface)
{
    for (const float angle : {12.0f, 30.0f, 180.0f})
    {
        SCOPED_TRACE(angle);
        std::set<int> sharedRegion, stlRegion;
        m_stl.GrowSelectionByAngle(0, stlRegion, angle);
        m_shared.GrowSelectionByAngle(SharedOf(0), sharedRegion, angle);
        EXPECT_EQ(Positions(m_shared, sharedRegion), Positions(m_stl, stlRegion));
        // Every copy of a reached corner is in the region.
        for (int i = 0; i < m_stl.GetVertexCount(); ++i)
            ASSERT_EQ(sharedRegion.count(SharedOf(i)) == 1, stlRegion.count(i) == 1) << "vertex " << i;
    }
}

TEST_F(CMeshStlSurfaceTest, PatchesSpanFacetsAndCopiesShareTheirLabels)
{
    ASSERT_TRUE(m_shared.ComputePatchCurvature());
    ASSERT_TRUE(m_stl.ComputePatchCurvature());
    std::map<int, int> firstCopy; // shared index -> first STL vertex at that position
    for (int i = 0; i < m_stl.GetVertexCount(); ++i)
    {
        const auto [it, inserted] = firstCopy.emplace(SharedOf(i), i);
        if (inserted)
            continue;
        ASSERT_EQ(m_stl.GetKnot(it->second).GetPatchLabels(), m_stl.GetKnot(i).GetPatchLabels()) << i;
        ASSERT_EQ(m_stl.GetPatchBoundaryMeasure()[it->second].x, m_stl.GetPatchBoundaryMeasure()[i].x) << i;
    }
    for (int s = 0; s < CMesh::kPatchSetCount; ++s)
    {
        // The vertex order differs, so the random seeds differ; the patch sizes are of the same kind.
        const double stlPatches = static_cast<double>(m_stl.GetPatchSets()[s].size());
        const double sharedPatches = static_cast<double>(m_shared.GetPatchSets()[s].size());
        EXPECT_LT(stlPatches, 2.0 * sharedPatches) << "set " << s;
        EXPECT_GT(stlPatches, 0.5 * sharedPatches) << "set " << s;
    }
}
