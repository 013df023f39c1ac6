// Exporting project items to a folder: stored and converted meshes, landmark documents, dimension texts,
// the overwrite question with its "to all" answers, names that are not one path component, and a file
// that cannot be written.

#include "ProjectTestSupport.h"

#include "project/CExportParameters.h"
#include "project/CBlobInterface.h"
#include "project/CTreeInDatabase.h"
#include "project/RunExport.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CStlFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace ProjectTest;

namespace
{

// Exports of the stored PLY are compared with this text byte for byte, so any change to it changes
// the expected files too.
const std::string kTrianglePly =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
    "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

std::string LandmarkBytes(const CLandmarkData& data)
{
    Toolbox::CMemoryFile stream;
    data.Write(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                       static_cast<std::size_t>(stream.Tell()));
}

// Three dimension slots, the second between a point and one that is then erased.
CLandmarkData ThreeDimensions()
{
    CLandmarkData data;
    // FindOrAddPoint may hand back an existing point, so each call needs a different x to get a
    // new one; y and z stay at 2 and 3.
    auto add = [&](float x)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(x, 2, 3);
        return data.FindOrAddPoint(point, -1);
    };
    const int a = add(1), b = add(4), c = add(9);
    data.AddDimension(a, b);
    // This takes slot 1. Clearing c below leaves the slot in place, so the third dimension keeps
    // its number 2 in the exported text.
    data.AddDimension(a, c);
    // The same two points as slot 0 in the opposite order. It is a dimension of its own, and the
    // export must keep the direction: from x = 4 to x = 1.
    data.AddDimension(b, a);
    std::vector<int> orphans;
    data.ClearPoint(c, orphans);
    return data;
}

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadRawFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Shared ground for the export tests: a project with two models, an empty target folder, and
// export parameters whose callbacks write into this object. A test fills the jobs and, where
// needed, the scripted answers, calls RunExport, and then looks at the messages, the questions
// asked and the folder.
class ExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("specimens", path));
        ASSERT_TRUE(database.Open(path));
        // Only this model is given landmark data, so it alone offers correspondences and
        // dimensions to export; the jaw stays a bare mesh.
        skull = AddModel(database, "skull", kTrianglePly, 0, LandmarkBytes(ThreeDimensions()));
        jaw = AddModel(database, "jaw", kTrianglePly);
        ASSERT_NE(0, skull);
        ASSERT_NE(0, jaw);
        std::filesystem::create_directories(out);
        parameters.database = &database;
        // The folder is given with its closing separator; the paths expected in questions and
        // messages are out, "/" and the file name.
        parameters.folder = out + "/";
        parameters.questions.report = [this](const std::string& text) { messages.push_back(text); };
        // Stands in for the user: each question takes the next scripted answer from the front of
        // the list, and "yes" once the list is empty. A test that sets no answers therefore agrees
        // to every overwrite.
        parameters.questions.overwriteQuestion = [this](const std::string&, const std::string& middle,
                                                        const std::string&, bool* yesToAll, bool* noToAll,
                                                        bool* cancel)
        {
            asked.push_back(middle);
            const std::string answer = answers.empty() ? "yes" : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            *yesToAll = answer == "yes to all";
            *noToAll = answer == "no to all";
            *cancel = answer == "cancel";
            // "cancel" returns false just as "no" does; only the cancel flag set above tells them
            // apart. The same goes for the two "to all" answers and their flags.
            return answer == "yes" || answer == "yes to all";
        };
    }

    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no set order, so the names are sorted before they are compared.
        // The sort is by character code, which puts "Copy.TESS" ahead of "copy.tess".
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first because path and out are built from it. Members are destroyed in reverse
    // order, so the database goes before the folder its file lies in.
    TempFolder folder;
    std::string path = folder.File("specimens.tess");
    std::string out = folder.File("out");
    CModelDatabase database;
    int skull = 0;
    int jaw = 0;
    CExportParameters parameters;
    std::vector<std::string> messages;
    std::vector<std::string> asked;
    std::vector<std::string> answers;
};

} // namespace

TEST_F(ExportTest, WritesStoredAndConvertedMeshesLandmarksAndDimensions)
{
    // The correspondences are a child item of the model, and their job below names that child. The
    // job for dimensions names the model itself.
    const int corr = database.FindChildByExtension(skull, ".corr");
    ASSERT_NE(0, corr);
    // The jobs mix kinds and items on purpose: the skull appears as a copied PLY, a converted STL
    // and a dimension text, which must land in separate files.
    parameters.jobs = {{CExportParameters::kPly, skull},
                       {CExportParameters::kPly, jaw},
                       {CExportParameters::kStl, skull},
                       {CExportParameters::kObj, jaw},
                       {CExportParameters::kCorrespondences, corr},
                       {CExportParameters::kDimensions, skull}};
    ASSERT_TRUE(RunExport(parameters)) << testing::PrintToString(messages);
    EXPECT_EQ((std::vector<std::string>{"jaw.obj", "jaw.ply", "skull.dims", "skull.ply", "skull.ply.corr",
                                        "skull.stl"}),
              FolderEntries());
    // A PLY export of a stored PLY is a copy of its bytes, not a mesh read and written anew, so
    // the texts must match exactly.
    EXPECT_EQ(kTrianglePly, ReadText(out + "/skull.ply"));
    EXPECT_EQ(ReadPayload(database, corr), ReadText(out + "/skull.ply.corr"));
    // The converted files are read back instead of being compared as text, since what matters is
    // that a reader finds the one triangle again.
    for (const auto& [file, isStl] : {std::pair{"/skull.stl", true}, std::pair{"/jaw.obj", false}})
    {
        Toolbox::CMemoryFile stream;
        FillStream(stream, ReadText(out + file));
        // The stream has just been filled, so it is set back to its start before a reader takes
        // it.
        stream.Seek(0, Toolbox::CGenericFile::kSeekSet);
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(isStl ? CStlFile::Read(stream, mesh, false, CProgressManager(), error)
                          : CObjFile::Read(stream, mesh, false, CProgressManager(), error))
            << error;
        EXPECT_EQ(1, mesh.GetTriangleCount()) << file;
    }
    // The first line is the number of slots, then each row gives the slot number and the
    // coordinates of both ends. Slot 1 lost its second point and is written as zeros instead of
    // being skipped; otherwise the third dimension would move from number 2 to 1. Lines end in CR
    // LF, which ReadText keeps because it reads raw bytes.
    EXPECT_EQ("3\r\n0 1.000000 2.000000 3.000000 4.000000 2.000000 3.000000\r\n"
              "1 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\r\n"
              "2 4.000000 2.000000 3.000000 1.000000 2.000000 3.000000\r\n",
              ReadText(out + "/skull.dims"));
}

// A converted mesh that leaves out what its stored file holds says so once for the run, file by file: STL
// holds no normals or face colours, OBJ no face colours; a copied PLY and a mesh with nothing to lose say
// nothing.
TEST_F(ExportTest, ConvertedMeshesSayWhatTheyLeaveOut)
{
    // The normals belong to the vertices and the colour to the face, so the two conversions lose
    // different things: STL both, OBJ only the colour.
    const std::string painted =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\nelement face 1\n"
        "property list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
        "property uchar blue\n"
        "end_header\n0 0 0 0 0 1\n1 0 0 0 0 1\n0 1 0 0 0 1\n3 0 1 2 200 10 10\n";
    const int item = AddModel(database, "painted", painted);
    ASSERT_NE(0, item);
    // The first job and the last one must add nothing to the report: the PLY is copied whole, and
    // the skull's mesh has neither normals nor colours to lose.
    parameters.jobs = {{CExportParameters::kPly, item},
                       {CExportParameters::kStl, item},
                       {CExportParameters::kObj, item},
                       {CExportParameters::kStl, skull}};
    ASSERT_TRUE(RunExport(parameters)) << testing::PrintToString(messages);
    EXPECT_EQ(painted, ReadText(out + "/painted.ply"));
    EXPECT_NE(std::string::npos, ReadText(out + "/painted.obj").find("vn ")) << "OBJ keeps the normals";
    // The vector holds a single string, as there is no comma between the literals. Both files
    // share one message, in the order of their jobs, with a line break between them and none at
    // the end.
    EXPECT_EQ(
        (std::vector<std::string>{
            "painted.stl was written without the normals and face colours of the file the mesh was opened "
            "from: this file type does not hold them.\r\n"
            "painted.obj was written without the face colours of the file the mesh was opened from: this "
            "file type does not hold them."}),
        messages);

    // Nothing written, nothing said.
    messages.clear();
    // The first run left painted.stl in the folder, so this one meets an existing file and the
    // refusal keeps it. A notice about lost normals would then speak of a file that was never
    // written.
    answers = {"no to all"};
    parameters.questions.overwriteAnswer = CImportQuestions::kOverwriteAsk;
    parameters.jobs = {{CExportParameters::kStl, item}};
    RunExport(parameters);
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
}

TEST_F(ExportTest, OverwriteAnswersCarryOverAndCancelStopsTheJobs)
{
    struct Case
    {
        // The answers are used up in the order of the jobs. For "yes", "cancel" the skull's PLY is
        // replaced, the second question stops the run, the jaw's PLY stays, and the STL is never
        // asked about, which makes two questions and a false result.
        std::vector<std::string> answers;
        std::size_t questions;
        std::vector<bool> replaced; // skull.ply, jaw.ply, skull.stl
        bool result;
    };
    const std::vector<Case> cases = {
        {{"yes", "no", "yes"}, 3, {true, false, true}, true},
        {{"no to all"}, 1, {false, false, false}, true},
        {{"yes to all"}, 1, {true, true, true}, true},
        {{"yes", "cancel"}, 2, {true, false, false}, false},
    };
    for (const Case& c : cases)
    {
        // All three files are put back to "old" for each case, because the case before may have
        // replaced them.
        for (const char* name : {"/skull.ply", "/jaw.ply", "/skull.stl"})
            WriteRawFile(out + name, Bytes{'o', 'l', 'd'});
        answers = c.answers;
        asked.clear();
        // A "to all" answer is remembered in the parameters, which the cases share. Without this
        // reset the case after "no to all" would start with that answer and ask nothing.
        parameters.questions.overwriteAnswer = CImportQuestions::kOverwriteAsk;
        parameters.jobs = {{CExportParameters::kPly, skull},
                           {CExportParameters::kPly, jaw},
                           {CExportParameters::kStl, skull}};
        EXPECT_EQ(c.result, RunExport(parameters));
        EXPECT_EQ(c.questions, asked.size());
        // The middle text of the question is the full path of the file. Every case asks at least
        // once, so front() has an element to return.
        EXPECT_EQ(out + "/skull.ply", asked.front());
        const char* names[] = {"/skull.ply", "/jaw.ply", "/skull.stl"};
        // Any content other than "old" counts as replaced; what the files hold is checked in the
        // first test.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.replaced[static_cast<std::size_t>(i)], ReadText(out + names[i]) != "old")
                << names[i] << " after " << testing::PrintToString(c.answers);
    }
}

TEST_F(ExportTest, FailedFilesAreReportedLeaveNothingAndTheExportGoesOn)
{
    // A name with a separator would leave the folder; a directory in the target's place cannot be replaced.
    const int escape = AddModel(database, "../escape", kTrianglePly);
    ASSERT_NE(0, escape);
    std::filesystem::create_directories(out + "/skull.ply");
    // The jaw's PLY stands after two jobs that fail, so its presence shows that a failure does not
    // end the run. The last job fails for another reason: no atlas is set in the parameters.
    parameters.jobs = {{CExportParameters::kPly, escape},
                       {CExportParameters::kPly, skull},
                       {CExportParameters::kPly, jaw},
                       {CExportParameters::kNtsys, jaw}};
    answers = {"yes"};
    // One failed job is enough for a false result, even though the jaw was written.
    EXPECT_FALSE(RunExport(parameters));
    EXPECT_EQ((std::vector<std::string>{"Could not create file: " + out + "/../escape",
                                        "Could not create file: " + out + "/skull.ply",
                                        "Landmark points need an atlas to be exported."}),
              messages);
    // This is where "../escape" would have landed: beside the export folder, in its parent.
    EXPECT_FALSE(std::filesystem::exists(folder.File("escape.ply")));
    EXPECT_EQ((std::vector<std::string>{"jaw.ply", "skull.ply"}), FolderEntries());
    EXPECT_TRUE(std::filesystem::is_directory(out + "/skull.ply"));
}

TEST_F(ExportTest, ProjectCopyKeepsCopiedParentsAndIsRenamedIntoPlace)
{
    int group = 0;
    ASSERT_TRUE(database.AddGroup("bones", 0, group));
    // The jaw is moved under the group, so that the cases can copy it with its parent or without
    // it.
    ASSERT_TRUE(database.SetParent(jaw, group));
    struct Case
    {
        std::string name;
        std::string file;
        std::vector<int> items;
        bool jawInGroup;
    };
    // The first name gets the extension added, the second keeps its own because capitals are
    // accepted, and "notes.txt" gets it after the extension it already has. The group is among the
    // items only in the first case; in the others the jaw's parent is not copied, so the jaw has
    // to move to the top level.
    const std::vector<Case> cases = {
        {"copy", "copy.tess", {group, jaw}, true},
        {"Copy.TESS", "Copy.TESS", {jaw}, false},
        {"notes.txt", "notes.txt.tess", {jaw, skull}, false},
    };
    for (const Case& c : cases)
    {
        parameters.projectFileName = c.name;
        parameters.jobs.clear();
        for (const int item : c.items)
            parameters.jobs.emplace_back(CExportParameters::kProjectCopy, item);
        ASSERT_TRUE(RunExport(parameters)) << testing::PrintToString(messages);
        CModelDatabase copy;
        ASSERT_TRUE(copy.Open(out + "/" + c.file)) << c.file;
        const std::vector<int> top = copy.GetChildren(0);
        // With the group copied there is one item at the top and the jaw is inside it. Otherwise
        // each chosen item stands at the top: one in the second case, two in the third. This must
        // be an assertion that stops the test, as top[0] is read next.
        ASSERT_EQ(c.jawInGroup ? 1u : c.items.size(), top.size()) << c.file;
        const int jawParent = c.jawInGroup ? top[0] : 0;
        const std::vector<int> inside = copy.GetChildren(jawParent);
        // The jaw is looked up by name because its id in the copy need not be the one it has in
        // the source.
        const auto found = std::find_if(inside.begin(), inside.end(),
                                        [&](int id) { return copy.GetItem(id).GetName() == "jaw"; });
        ASSERT_NE(inside.end(), found) << c.file;
        EXPECT_EQ(kTrianglePly, ReadPayload(copy, *found));
        copy.Close();
    }
    // The listing is exact, so it also shows that no working file stays behind after the renaming.
    // It counts "Copy.TESS" and "copy.tess" as two files, which presupposes a file system that
    // tells capitals apart.
    EXPECT_EQ((std::vector<std::string>{"Copy.TESS", "copy.tess", "notes.txt.tess"}), FolderEntries());
}

TEST_F(ExportTest, ProjectCopyThatCannotBeRenamedLeavesNothing)
{
    // A directory that is not empty stands where the finished copy should go, so the last step,
    // the renaming, cannot succeed even though the user agrees to overwrite.
    std::filesystem::create_directories(out + "/copy.tess/inside");
    parameters.projectFileName = "copy";
    parameters.jobs = {{CExportParameters::kProjectCopy, skull}};
    answers = {"yes"};
    EXPECT_FALSE(RunExport(parameters));
    EXPECT_EQ((std::vector<std::string>{"Could not create database file: " + out + "/copy.tess"}), messages);
    // Only the directory remains: the copy written so far has been removed again.
    EXPECT_EQ((std::vector<std::string>{"copy.tess"}), FolderEntries());
    EXPECT_TRUE(std::filesystem::is_directory(out + "/copy.tess/inside"));
}

TEST_F(ExportTest, ProjectCopyHoldsATreeWithItsBlobs)
{
    // A tree item with the text "tree text", one blob of two steps, each a triangle.
    int tree = 0;
    ASSERT_TRUE(database.AddTree("Evolutionary Tree 1", 0, 64, tree));
    Toolbox::CMemoryFile text;
    text.WriteString(std::string("tree text"));
    // The tree's text is stored as the item's own file data, while the blob goes in through the
    // tree's storage below. The copy has to carry both.
    ASSERT_TRUE(database.SetFileData(tree, text));
    auto storage = CMeshBlend::CTreeInDatabase::Create(tree, &database);
    {
        auto blob = storage->GetBlob("From0To1.blob");
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(2, 1, missing, true));
        CMesh mesh;
        Toolbox::CMemoryFile ply;
        ply.Assign(kTrianglePly.data(), kTrianglePly.size());
        std::string error;
        ASSERT_TRUE(CPlyFile::Read(ply, mesh, false, CProgressManager(), error)) << error;
        for (int step = 0; step < 2; ++step)
            ASSERT_TRUE(blob->WriteMesh(step, 0, mesh, 1.0f));
        // The blob is closed, and its scope ended, before the exports below read the project.
        blob->Close();
    }
    struct Case
    {
        const char* what;
        std::vector<int> selected;
    };
    // The second case chooses nothing but the tree, so the blob can reach the copy only as a
    // descendant of it.
    for (const Case& c : {Case{"the whole project", {skull, jaw, tree}}, Case{"the tree alone", {tree}}})
    {
        SCOPED_TRACE(c.what);
        // As the Export dialog lists them: the chosen items with their descendants.
        parameters.jobs.clear();
        for (const int item : c.selected)
        {
            // The list starts with the chosen item itself, so a parent's job comes before those of
            // the items under it.
            std::vector<int> below{item};
            database.GetDescendants(item, below);
            for (const int id : below)
                parameters.jobs.emplace_back(CExportParameters::kProjectCopy, id);
        }
        // Both cases write to the same name, so the second meets the copy made by the first. No
        // answers are scripted here, and a question about it would get "yes".
        parameters.projectFileName = "copy";
        messages.clear();
        ASSERT_TRUE(RunExport(parameters)) << testing::PrintToString(messages);
        EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
        CModelDatabase copy;
        ASSERT_TRUE(copy.Open(out + "/copy.tess"));
        // At the top only what was chosen: the blobs' group stays under its tree.
        EXPECT_EQ(c.selected.size(), copy.GetChildren(0).size());
        // Looked up by name, as ids may differ in the copy; zero means that no such item was
        // found.
        const int copiedTree = copy.FindItem("Evolutionary Tree 1", 0, false);
        ASSERT_NE(0, copiedTree);
        EXPECT_EQ(CModelDatabase::kTypeTree, copy.GetItem(copiedTree).GetType());
        auto copied = CMeshBlend::CTreeInDatabase::Create(copiedTree, &copy);
        Toolbox::CMemoryFile structure;
        ASSERT_TRUE(copied->ReadStructure(structure));
        std::string stored;
        ASSERT_TRUE(structure.ReadString(stored));
        EXPECT_EQ("tree text", stored);
        ASSERT_TRUE(copied->HasBlob("From0To1.blob"));
        auto blob = copied->GetBlob("From0To1.blob");
        ASSERT_TRUE(blob->Open());
        EXPECT_EQ(2, blob->GetStepCount());
        CMesh mesh;
        float weight = 0;
        // The second step is read, not the first, to show that the blob was copied beyond its
        // beginning.
        EXPECT_TRUE(blob->ReadMesh(1, 0, mesh, weight));
        EXPECT_EQ(3, mesh.GetVertexCount());
        // The copy must be closed here because the next case replaces the very same file.
        copy.Close();
    }
}
