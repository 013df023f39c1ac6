#include "toolbox/CMesh.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace
{

std::vector<std::uint64_t> g_released;

void RecordRelease(std::uint64_t serial)
{
    g_released.push_back(serial);
}

// Installs the recording release function for one test.
struct ScopedReleaseRecorder
{
    ScopedReleaseRecorder()
    {
        g_released.clear();
        CRenderSerial::SetReleaseFunction(RecordRelease);
    }
    ~ScopedReleaseRecorder() { CRenderSerial::SetReleaseFunction(nullptr); }
};

// A single triangle with two colour sets of different colours, its render buffers made.
CMesh TwoColourTriangle()
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    mesh.SetColorSetCount(2);
    for (int v = 0; v < 3; ++v)
        mesh.GetVertexColorInSet(v, 1)[0] = 200;
    mesh.Update(CProgressManager());
    return mesh;
}

} // namespace

// A copy of the render buffers on the graphics card is current exactly while both versions stay: every
// change of the records or indices must move its version, and a colour mode that writes the colours already
// there (as drawing does before every frame) must not.
TEST(CMeshRenderVersionTest, VersionsMoveExactlyWhenTheBuffersChange)
{
    struct Case
    {
        const char* name;
        std::function<void(CMesh&)> change;
        bool records;
        bool indices;
    };
    const Case cases[] = {
        {"same colour mode again", [](CMesh& m) { m.SetColorMode(3, 0); }, false, false},
        {"material mode", [](CMesh& m) { m.SetColorMode(1, 0); }, true, false},
        {"transparent colour sets", [](CMesh& m) { m.SetColorMode(4, 0); }, true, false},
        {"other colour set", [](CMesh& m) { m.SetCurrentColorSet(1); }, true, false},
        {"colour written into the set",
         [](CMesh& m)
         {
             m.GetVertexColor(2)[1] = 99;
             m.SetColorMode(3, 0);
         },
         true, false},
        {"vertex moved and updated",
         [](CMesh& m)
         {
             m.GetVertex(0).x += 1.0f;
             m.SetUpdateFlags(CMesh::kUpdateAll);
             m.Update(CProgressManager());
         },
         true, true},
        {"morph",
         [](CMesh& m)
         {
             CMesh moved = m;
             moved.GetVertex(1).y += 2.0f;
             ASSERT_TRUE(m.Interpolate(0.5f, m, moved));
             m.Update(CProgressManager());
         },
         true, true},
        {"cleared", [](CMesh& m) { m.Clear(); }, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh mesh = TwoColourTriangle();
        mesh.SetColorMode(3, 0);
        const std::uint64_t records = mesh.GetRenderRecordsVersion();
        const std::uint64_t indices = mesh.GetRenderIndicesVersion();
        c.change(mesh);
        EXPECT_EQ(c.records, records != mesh.GetRenderRecordsVersion());
        EXPECT_EQ(c.indices, indices != mesh.GetRenderIndicesVersion());
    }
}

// Buffers kept under a serial must be released when the mesh goes, never while the mesh that owns them
// lives: a copy names its own buffers, a move hands the serial over.
TEST(CMeshRenderVersionTest, SerialsFollowTheOwnerOfTheBuffers)
{
    const ScopedReleaseRecorder recorder;
    std::uint64_t movedSerial = 0;
    {
        CMesh mesh = TwoColourTriangle();
        const std::uint64_t serial = mesh.GetRenderSerial();
        CMesh copy = mesh;
        EXPECT_NE(serial, copy.GetRenderSerial());
        copy = mesh;
        EXPECT_NE(serial, copy.GetRenderSerial()) << "assignment keeps the target's own serial";

        CMesh moved = std::move(mesh);
        EXPECT_EQ(serial, moved.GetRenderSerial());
        EXPECT_NE(serial, mesh.GetRenderSerial()) << "the source of a move gets a serial of its own";
        movedSerial = serial;

        const std::uint64_t copySerial = copy.GetRenderSerial();
        g_released.clear();
        copy = std::move(moved);
        EXPECT_EQ(serial, copy.GetRenderSerial());
        EXPECT_EQ(std::vector<std::uint64_t>{copySerial}, g_released) << "the target's old buffers go";
        g_released.clear();
    }
    EXPECT_EQ(3u, g_released.size());
    EXPECT_EQ(1, std::count(g_released.begin(), g_released.end(), movedSerial));
}
