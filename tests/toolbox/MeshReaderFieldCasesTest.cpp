// Files as scanners, exporters and other libraries write them: what the three readers accept and what they
// refuse as no mesh. A refused file leaves the mesh as it was.

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "MeshFileTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Reader = bool (*)(Toolbox::CGenericFile&, CMesh&, bool, const CProgressManager&, std::string&);

// One input text with its expected outcome. message is a part of the error text and is looked at
// only when triangles is -1; accepted rows leave it empty.
struct ReaderCase
{
    const char* name;
    Reader read;
    std::string text;
    int triangles; // -1: the read must fail
    const char* message;
};

// Everything after the format line of a valid one-triangle PLY, so a case can put its own header
// lines in front.
const std::string kPlyTail = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                             "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                             "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
// Ends in a newline; the case without one cuts off that last character, so its text stops right
// after "endfacet".
const std::string kStlFacet = "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n"
                              "  vertex 0 1 0\n endloop\nendfacet\n";

} // namespace

TEST(MeshReaderFieldCasesTest, AcceptsWhatOtherProgramsWriteAndRefusesWhatIsNoMesh)
{
    // Cutting the facet at 60 characters ends the text after "vertex 1 0 0", with two of three
    // corners given. The two "StillChecked" rows pair a free-text line with a malformed element
    // line or a wrong version, so skipping unknown lines must not hide errors in known ones.
    const ReaderCase cases[] = {
        {"PlyFreeTextHeaderLine", &CPlyFile::Read,
         "ply\nformat ascii 1.0\nCreated by a surface scanner 3.1\n" + kPlyTail, 1, ""},
        {"PlyFreeTextBetweenElements", &CPlyFile::Read,
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
         "Exported 2026-12-01\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
         "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         1, ""},
        {"PlyKeywordsStillChecked", &CPlyFile::Read,
         "ply\nformat ascii 1.0\nTool output\nelement vertex\n" + kPlyTail, -1,
         "expected \"element <name> <count>\""},
        {"PlyFormatStillChecked", &CPlyFile::Read, "ply\nformat ascii 2.0\nnote\n" + kPlyTail, -1,
         "unsupported PLY version"},
        {"StlWithoutEndsolid", &CStlFile::Read, "solid part\n" + kStlFacet + kStlFacet, 2, ""},
        {"StlWithoutEndsolidOrNewline", &CStlFile::Read,
         "solid part\n" + kStlFacet.substr(0, kStlFacet.size() - 1), 1, ""},
        {"StlEndingInsideAFacet", &CStlFile::Read, "solid part\n" + kStlFacet.substr(0, 60), -1,
         "the text ends where"},
        {"ObjEmpty", &CObjFile::Read, "", -1, "OBJ data: the file holds no mesh (no vertex line \"v\")"},
        {"ObjOtherText", &CObjFile::Read, "# just a note\ng default\nmtllib a.mtl\n", -1,
         "holds no mesh (no vertex"},
        {"ObjVerticesOnly", &CObjFile::Read, "v 0 0 0\nv 1 0 0\nv 0 1 0\n", 0, ""},
        {"ObjTriangle", &CObjFile::Read, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, ""},
    };
    for (const ReaderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Toolbox::CMemoryFile file;
        if (!c.text.empty())
            MeshFileTest::Fill(file, c.text);
        CMesh mesh;
        // Set for accepted files as well, so a successful read has to replace the old content to
        // give the expected counts.
        MeshFileTest::MakeSentinelMesh(mesh);
        std::string error;
        const bool ok = c.read(file, mesh, false, CProgressManager(), error);
        if (c.triangles < 0)
        {
            EXPECT_FALSE(ok);
            EXPECT_NE(std::string::npos, error.find(c.message)) << "message: " << error;
            MeshFileTest::ExpectSentinelMesh(mesh);
        }
        else
        {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(c.triangles, mesh.GetTriangleCount());
            if (c.triangles == 0)
            {
                EXPECT_EQ(3, mesh.GetVertexCount()); // a point cloud
                // With no triangles, the corner checks below would have no triangle 0 to look at.
                continue;
            }
            // In the accepted files, triangle 0 runs (0, 0, 0), (1, 0, 0), (0, 1, 0). Going
            // through the triangle's corners checks their order and does not depend on how the
            // reader numbers the vertices.
            EXPECT_FLOAT_EQ(1.0f, mesh.GetVertex(mesh.GetTriangle(0).GetVertex(1)).x);
            EXPECT_FLOAT_EQ(1.0f, mesh.GetVertex(mesh.GetTriangle(0).GetVertex(2)).y);
        }
    }
}
