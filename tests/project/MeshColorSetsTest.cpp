// The ".color" payload of a model's further colour sets: round trip through a project, damaged payloads,
// and a store that fails.
#include "ProjectTestSupport.h"

#include "project/MeshColorSets.h"
#include "toolbox/CMemoryFile.h"

#include <cstring>

using namespace ProjectTest;

namespace
{
// Three vertices and one face. The count of three matters: the meshes from ColouredTriangle have
// three vertices too, so their sets fit this model.
const char* const kTriangle = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                              "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                              "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// Builds a mesh of three bare vertices with one colour set per name. Red tells the set and green
// and blue tell the vertex: set k holds (10k, 1, 2), (10k, 3, 4) and (10k, 5, 6), so a mixed-up
// set or vertex shows in a single value. Red is one byte, so 10k fits up to k = 25.
CMesh ColouredTriangle(const std::vector<std::string>& names)
{
    CMesh mesh;
    for (int i = 0; i < 3; ++i)
        mesh.AddVertex();
    std::vector<CMesh::ColorSet> sets;
    for (std::size_t k = 0; k < names.size(); ++k)
    {
        const auto v = static_cast<std::uint8_t>(10 * k);
        sets.push_back({{v, 1, 2}, {v, 3, 4}, {v, 5, 6}});
    }
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function returns the mesh.
    EXPECT_TRUE(mesh.SetColorSets(sets, names));
    return mesh;
}

// Collects the set names in index order. The empty string is appended first so that GetColorSet
// has a place to write the name; the colours it also delivers are dropped.
std::vector<std::string> Names(const CMesh& mesh)
{
    std::vector<std::string> names;
    for (int k = 0; k < mesh.GetColorSetCount(); ++k)
    {
        CMesh::ColorSet set;
        names.emplace_back();
        mesh.GetColorSet(k, set, names.back());
    }
    return names;
}

// Gives each test a fresh project with one model. The order of the members counts: path is
// initialised from folder, and database is destroyed before folder.
class MeshColorSetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("colours", path));
        ASSERT_TRUE(database.Open(path));
        model = AddModel(database, "skull", kTriangle);
        ASSERT_NE(0, model);
    }

    TempFolder folder;
    std::string path = folder.File("colours.tess");
    CModelDatabase database;
    int model = 0;
};
} // namespace

TEST_F(MeshColorSetsTest, FurtherSetsRoundTripAndTheFirstStaysCurrent)
{
    ASSERT_TRUE(
        MeshColorSets::WriteColorSets(model, database, ColouredTriangle({"file", "Curvature", "Age"})));
    const int stored = database.FindChildByExtension(model, ".color");
    ASSERT_NE(0, stored);
    EXPECT_EQ("MeshColors", database.GetItem(stored).GetName());
    EXPECT_TRUE(database.IsHiddenItem(stored));

    // Starts with the file's own set alone, as that one is not in the payload; reading must append
    // the other two after it.
    CMesh loaded = ColouredTriangle({"file"});
    ASSERT_TRUE(MeshColorSets::ReadColorSets(model, database, loaded));
    EXPECT_EQ((std::vector<std::string>{"file", "Curvature", "Age"}), Names(loaded));
    EXPECT_EQ(0, loaded.GetCurrentColorSet());
    // Vertex 2 of set 2 was built as (20, 5, 6), so red is 20 and blue is 6.
    EXPECT_EQ(20, loaded.GetVertexColorInSet(2, 2)[0]);
    EXPECT_EQ(6, loaded.GetVertexColorInSet(2, 2)[2]);

    // Writing again replaces the one child, and a mesh with only its file's set stores the count 0.
    ASSERT_TRUE(MeshColorSets::WriteColorSets(model, database, ColouredTriangle({"file"})));
    // A new id shows that the child was replaced. This would also hold if no child were left, so
    // the loop below counts exactly one.
    EXPECT_EQ(stored == database.FindChildByExtension(model, ".color"), false);
    int children = 0;
    for (int id : database.GetChildren(model))
        children += database.GetItemExtension(id) == ".color" ? 1 : 0;
    EXPECT_EQ(1, children);
    EXPECT_EQ(std::string(4, '\0'), ReadPayload(database, database.FindChildByExtension(model, ".color")));
}

TEST_F(MeshColorSetsTest, DamagedPayloadChangesNothing)
{
    Toolbox::CMemoryFile good;
    ASSERT_TRUE(MeshColorSets::Encode(ColouredTriangle({"file", "Curvature"}), good));
    const std::string bytes(reinterpret_cast<const char*>(good.GetBuffer()),
                            static_cast<std::size_t>(good.Tell()));
    // Overwrites the four bytes at an offset in a copy of the good payload, leaving its length and
    // the other fields as they were.
    const auto withCount = [&](std::size_t at, std::uint32_t value)
    {
        std::string damaged = bytes;
        std::memcpy(damaged.data() + at, &value, sizeof value);
        return damaged;
    };
    // Set count at 0, name length at 4, name at 8 ("Curvature", 9 bytes), colour count at 17.
    const std::pair<const char*, std::string> cases[] = {
        {"cut in the colours", bytes.substr(0, bytes.size() - 1)},
        {"cut in the name", bytes.substr(0, 10)},
        {"cut in the count", bytes.substr(0, 2)},
        {"huge set count", withCount(0, 0x7FFFFFFFu)},
        {"negative set count", withCount(0, 0xFFFFFFFFu)},
        {"huge name", withCount(4, 0x7FFFFFF0u)},
        {"huge colour count", withCount(17, 0x40000000u)},
        {"negative colour count", withCount(17, 0x80000000u)},
    };
    // Each payload is tried twice: decoded directly, then stored under the model and read into a
    // mesh.
    for (const auto& [name, payload] : cases)
    {
        SCOPED_TRACE(name);
        Toolbox::CMemoryFile stream;
        FillStream(stream, payload);
        stream.Seek(0, Toolbox::CGenericFile::kSeekSet);
        // One entry beforehand, so that a failed Decode that cleared or extended the output would
        // show.
        std::vector<MeshColorSets::CNamedColorSet> sets(1);
        EXPECT_FALSE(MeshColorSets::Decode(stream, sets));
        EXPECT_EQ(1u, sets.size());

        const int document = AddStoredDocument(database, ".color", payload, model);
        ASSERT_NE(0, document);
        CMesh mesh = ColouredTriangle({"file"});
        EXPECT_FALSE(MeshColorSets::ReadColorSets(model, database, mesh));
        EXPECT_EQ(1, mesh.GetColorSetCount());
        // Removed so that the next case's payload is the model's only ".color" child.
        ASSERT_TRUE(database.DeleteItem(document));
    }
}

// Sets of another vertex count (the model was imported again, welded) are left out of the mesh, and
// kept in the project when a set is appended to it: a mesh of their vertex count shows them again.
TEST_F(MeshColorSetsTest, SetsOfAnotherVertexCountAreHiddenAndKept)
{
    CMesh bigger = ColouredTriangle({"file", "Age"});
    // The fourth vertex makes the three-colour sets too short, so sets of four colours replace
    // them.
    bigger.AddVertex();
    CMesh::ColorSet four(4, CMesh::Color{1, 2, 3});
    ASSERT_TRUE(bigger.SetColorSets({four, four}, {"file", "Age"}));
    ASSERT_TRUE(MeshColorSets::WriteColorSets(model, database, bigger));
    CMesh mesh = ColouredTriangle({"file"});
    // Sets that don't fit are skipped without an error: the read succeeds, unlike with a damaged
    // payload, and the mesh keeps its one set.
    EXPECT_TRUE(MeshColorSets::ReadColorSets(model, database, mesh));
    EXPECT_EQ(1, mesh.GetColorSetCount());

    std::vector<CMesh::ColorSet> sets(2, CMesh::ColorSet(3, CMesh::Color{9, 8, 7}));
    ASSERT_TRUE(mesh.SetColorSets(sets, {"file", "Stain"}));
    // This mesh doesn't hold "Age", so the write has to carry it over from the stored payload.
    ASSERT_TRUE(MeshColorSets::WriteColorSets(model, database, mesh));
    ASSERT_TRUE(MeshColorSets::WriteColorSets(model, database, mesh)) << "written twice, kept once";
    CMesh again = ColouredTriangle({"file"});
    ASSERT_TRUE(MeshColorSets::ReadColorSets(model, database, again));
    EXPECT_EQ((std::vector<std::string>{"file", "Stain"}), Names(again));
    EXPECT_EQ(9, again.GetVertexColorInSet(2, 1)[0]);
    // Drops "Age" from the mesh first, so that finding it afterwards proves it came from the
    // project.
    ASSERT_TRUE(bigger.SetColorSets({four}, {"file"}));
    ASSERT_TRUE(MeshColorSets::ReadColorSets(model, database, bigger));
    EXPECT_EQ((std::vector<std::string>{"file", "Age"}), Names(bigger));
    EXPECT_EQ(3, bigger.GetVertexColorInSet(3, 1)[2]);
}

TEST_F(MeshColorSetsTest, AFailedStoreKeepsTheOldSets)
{
    ASSERT_TRUE(MeshColorSets::WriteColorSets(model, database, ColouredTriangle({"file", "Age"})));
    ASSERT_TRUE(database.Close());
    std::string message;
    // Opened for reading only, so the write below fails while the stored sets can still be read.
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessRead, message));
    EXPECT_FALSE(MeshColorSets::WriteColorSets(model, database, ColouredTriangle({"file", "Other"})));
    CMesh mesh = ColouredTriangle({"file"});
    ASSERT_TRUE(MeshColorSets::ReadColorSets(model, database, mesh));
    EXPECT_EQ((std::vector<std::string>{"file", "Age"}), Names(mesh));
}
