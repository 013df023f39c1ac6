// Plug-in operations run against a real project: the test plug-ins are loaded with CPluginLibrary from a
// temporary Plugins folder and call the host services of a CPluginOperationHelperV3.
#include "PluginOperationFixture.h"

namespace
{
// Calls the operation directly instead of through RunOn, so the test owns the set records and can
// compare their address with the one the plug-in logged.
TEST_F(PluginOperationTest, CurrentPluginSeesTheHostsOwnRecordsAndReachesEveryProgressService)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    ASSERT_EQ(11u, plugin.GetOperationCount());
    TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS> sets;
    sets.Resize(2);
    auto host = Host(plugin, 0, {ids[1]});
    EXPECT_TRUE(plugin.InvokeOperationType1(0, &sets, host.get()));
    const std::string log = TakeLog("HostServicesPlugin.so");
    // The same address in the log proves that the plug-in received this very vector and not a
    // copy; the count 2 comes from the Resize above.
    EXPECT_NE(std::string::npos,
              log.find("sets " + std::to_string(reinterpret_cast<std::uintptr_t>(&sets)) + " count 2"))
        << log;
    EXPECT_NE(std::string::npos, log.find("reserved 0"));
    // Comparing whole vectors also proves that there was exactly one report, one status text and
    // one message.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}}), recorder.progress);
    EXPECT_EQ(std::vector<std::string>{"Working"}, recorder.texts);
    EXPECT_EQ(std::vector<std::string>{"Hello from the plug-in"}, recorder.messages);

    recorder.goOn = false; // Cancel: the next SetProgress answers false and the plug-in stops
    EXPECT_FALSE(plugin.InvokeOperationType1(0, &sets, host.get()));
}

TEST_F(PluginOperationTest, PointSetsAreExtractedAgainstTheAtlasAndNamedAfterTheirModels)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    std::string report;
    EXPECT_TRUE(Run(plugin, 0, {ids[0], ids[1], ids[2]}, report)) << report;
    // Three selected items, the atlas among them, give three sets, and each set line carries the
    // model's name with its number of points.
    const std::string log = TakeLog("HostServicesPlugin.so");
    EXPECT_NE(std::string::npos, log.find("count 3")) << log;
    EXPECT_NE(std::string::npos, log.find("set atlas.ply points 6")) << log;
    EXPECT_NE(std::string::npos, log.find("set s2.ply points 6")) << log;
}

TEST_F(PluginOperationTest, MeshResultsGoIntoOneNewGroupPerOperation)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    std::string report;
    ASSERT_TRUE(Run(plugin, 1, {ids[1]}, report)) << report;
    EXPECT_NE(std::string::npos, TakeLog("HostServicesPlugin.so").find("meshes 1\nadded yes"));
    // The group is looked up from the top of the project, and the model is then searched for
    // starting from that group.
    const int group = ItemNamed("Plugin Result");
    ASSERT_NE(0, group);
    EXPECT_EQ(CModelDatabase::kTypeGroup, database.GetItem(group).GetType());
    const int model = database.FindItem("Result", group, true);
    ASSERT_NE(0, model);
    EXPECT_EQ(CModelDatabase::kTypeModel, database.GetItem(model).GetType());
    CMesh stored;
    std::unique_ptr<CMeshDatabase> item(CMeshDatabase::Create(model, &database));
    ASSERT_TRUE(item->LoadMesh(stored));
    std::unique_ptr<CMeshDatabase> source(CMeshDatabase::Create(ids[1], &database));
    CMesh original;
    ASSERT_TRUE(source->LoadMesh(original));
    // The stored mesh is read back from the project and compared with its source by triangle
    // count, so an empty or cut-off mesh would be noticed.
    EXPECT_EQ(original.GetTriangleCount(), stored.GetTriangleCount());
    EXPECT_EQ(1, recorder.shown);
    EXPECT_TRUE(recorder.shownMesh);
    EXPECT_FALSE(recorder.shownLandmarks);
    EXPECT_EQ(1, recorder.changes);

    // Run makes a new host each time, and the result group id lives in the host. The second run
    // thus starts without a group, and as "Plugin Result" is taken, its group becomes "Plugin
    // Result (1)".
    ASSERT_TRUE(Run(plugin, 1, {ids[2]}, report)) << report;
    EXPECT_NE(0, ItemNamed("Plugin Result (1)")) << "the next operation's results get a group of their own";
}

TEST_F(PluginOperationTest, PointsEchoedBackKeepTheirExtractedNormals)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    // Read before the run, because the operation writes its points back to the same specimen.
    const CLandmarkData before = ReadLandmarks(ids[1]);
    std::string report;
    ASSERT_TRUE(Run(plugin, 8, {ids[0], ids[1]}, report)) << report;
    const CLandmarkData after = ReadLandmarks(ids[1]);
    ASSERT_EQ(before.GetNumberOfPoints(), after.GetNumberOfPoints());
    for (int i = 0; i < after.GetNumberOfPoints(); ++i)
    {
        SCOPED_TRACE(i);
        const Toolbox::CVector<float>& n = before.GetPoint(i).normal;
        // Guards the comparison below: if the specimen had zero normals, finding them equal
        // afterwards would prove nothing.
        ASSERT_NEAR(1.0f, std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1e-5f) << "the specimen has normals";
        EXPECT_EQ(n, after.GetPoint(i).normal);
        EXPECT_EQ(before.GetPoint(i).position, after.GetPoint(i).position);
    }
}

TEST_F(PluginOperationTest, ThrowingPluginFailsWithAMessageAndLeavesTheProjectAlone)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    // The snapshot must be taken before the run; the same bytes afterwards show that the exception
    // left no half-written result.
    const auto untouched = ProjectBytes();
    std::string report;
    EXPECT_FALSE(Run(plugin, 4, {ids[1]}, report));
    EXPECT_EQ("\"Throw\" of the plug-in \"Host Services Test\" let an exception out: the plug-in gave up",
              report);
    EXPECT_EQ(untouched, ProjectBytes());
}

// A triangle past its points and a point count without points: the plug-in answers true, yet the run
// ends as failed, its closing words naming each refusal, and pane C is told why it shows nothing.
TEST_F(PluginOperationTest, BadRecordsAreNeitherStoredNorShownAndTheRunSaysWhy)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const auto untouched = ProjectBytes();
    std::string report;
    EXPECT_FALSE(Run(plugin, 5, {ids[1]}, report)) << report;
    EXPECT_NE(std::string::npos, TakeLog("HostServicesPlugin.so").find("bad added no"));
    // The show callback still runs once, without mesh or landmarks, because it has to deliver the
    // note that explains the empty pane.
    EXPECT_EQ(1, recorder.shown);
    EXPECT_FALSE(recorder.shownMesh);
    EXPECT_FALSE(recorder.shownLandmarks);
    EXPECT_EQ(0, ItemNamed("Plugin Result")) << "no group for a result that stores nothing";
    EXPECT_EQ(untouched, ProjectBytes());
    const std::string from = " from \"Bad records\" of the plug-in \"Host Services Test\" was not taken: ";
    // Triangles are counted from 1 in the message, but point indices from 0: with 3 points the
    // valid indices are 0 to 2, so 3 is the first one past the end.
    const std::string triangle =
        "triangle 1 uses the point index 3, and the mesh has 3 points (indices 0 to 2)";
    const std::string none = "its count says 5 points, but it holds none";
    // The report holds one line per refusal in the order of the calls: the result to store first,
    // then the mesh and the points of the result to show. The bad mesh appears twice because each
    // service checks it for itself.
    EXPECT_EQ("The mesh of a result" + from + triangle + ".\r\nThe mesh of a result to show" + from +
                  triangle + ".\r\nThe points of a result to show" + from + none + ".\r\n",
              report);
    // The report goes in behind the general sentence and an empty line; a find result of 0 means
    // that the closing words begin with exactly this text.
    const std::string closing = DescribePluginRunEnd(false, false, "", report);
    EXPECT_EQ(0u, closing.find("An error occurred during the plugin operation.\r\n\r\nThe mesh of a result"))
        << closing;
    // The note joins both reasons into one text with ". And ", and leaves out the plug-in and
    // operation names that the report gives.
    EXPECT_EQ("the mesh the plug-in gave was not taken: " + triangle +
                  ". And the points the plug-in gave were not taken: " + none + ".",
              recorder.shownNote);
}

// Each result the host cannot take, handed to the services that store and show results: the store and
// the run fail, the closing words name the result and the reason, and pane C's note gives the reason.
TEST_F(PluginOperationTest, EachMalformedResultIsNamedWithItsReason)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    // Gives a fresh valid mesh of 4 points and 2 triangles on each call. Every bad mesh below
    // starts from it and breaks one thing, so the reason reported can only come from that change.
    auto triangle = []
    {
        TessorelPlugin::MESH mesh;
        mesh.points.Resize(4);
        mesh.points.data[1].x = 1.0f;
        mesh.points.data[2].y = 1.0f;
        mesh.points.data[3].z = 1.0f;
        mesh.triangles.Resize(2);
        mesh.triangles.data[0] = TessorelPlugin::TRIANGLE{{0, 1, 2}};
        mesh.triangles.data[1] = TessorelPlugin::TRIANGLE{{0, 2, 3}};
        return mesh;
    };
    TessorelPlugin::MESH beyond = triangle();
    // With 4 points the last valid index is 3, so 4 is the smallest index that is too large. Entry
    // 1 of the array is reported as triangle 2.
    beyond.triangles.data[1].index[2] = 4;
    TessorelPlugin::MESH negative = triangle();
    negative.triangles.data[0].index[0] = -1;
    TessorelPlugin::MESH notANumber = triangle();
    notANumber.points.data[2].y = std::nanf("");
    TessorelPlugin::MESH infinite = triangle();
    infinite.points.data[3].x = INFINITY;
    TessorelPlugin::MESH noTriangles = triangle();
    // Empties the triangles but leaves the 4 points: points alone do not make a mesh the host
    // accepts, while a mesh with neither is treated as absent further down.
    noTriangles.triangles.Release();
    const struct
    {
        const TessorelPlugin::MESH* mesh;
        std::int32_t pointCount; // of the point result; 0: none given
        std::string why;
    } cases[] = {
        {&beyond, 0,
         "The mesh of a result: triangle 2 uses the point index 4, and the mesh has 4 points "
         "(indices 0 to 3)"},
        {&negative, 0, "The mesh of a result: triangle 1 uses the point index -1"},
        {&notANumber, 0,
         "The mesh of a result: the point of index 2 has a coordinate that is not a finite number"},
        {&infinite, 0,
         "The mesh of a result: the point of index 3 has a coordinate that is not a finite number"},
        {&noTriangles, 0, "The mesh of a result: it has 4 points but no triangles"},
        {nullptr, -3, "The points of a result: the point count is -3"},
    };
    // Each case gets a new host, so the failures read below belong to that case alone; the
    // recorder is shared and holds the latest note.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        auto host = Host(plugin, 5, {ids[1]});
        TessorelPlugin::LANDMARKPOINTS points;
        // Only the count is set, with no array behind it, which makes the record claim -3 points.
        points.points.count = c.pointCount;
        TessorelPlugin::LANDMARKPOINTS* given = c.pointCount != 0 ? &points : nullptr;
        EXPECT_FALSE(host->AddResultToProject(c.mesh, given, nullptr));
        // Storing answers false, but showing answers true even when nothing could be shown,
        // because the pane still receives the note.
        EXPECT_TRUE(host->ShowResult(c.mesh, given, true));
        // The count is put back before the record goes out of scope, so that it is not destroyed
        // with a count that matches no array.
        points.points.count = 0;
        const std::string& said = host->GetStoreFailures();
        // Splits the expected text at its first colon: "The mesh of a result: it has 4 points but
        // no triangles" gives the part "The mesh of a result" and the reason "it has 4 points but
        // no triangles". The report puts the names of the operation and plug-in between the two,
        // so they are looked for separately.
        const std::size_t colon = c.why.find(": ");
        const std::string what = c.why.substr(0, colon);
        const std::string reason = c.why.substr(colon + 2);
        EXPECT_NE(
            std::string::npos,
            said.find(what + " from \"Op 5\" of the plug-in \"Misbehaving Test\" was not taken: " + reason))
            << said;
        EXPECT_NE(std::string::npos, said.find(what + " to show from \"Op 5\"")) << said;
        // The search text stops after the w so that it fits both forms of the note: "the mesh the
        // plug-in gave was" and "the points the plug-in gave were".
        EXPECT_NE(std::string::npos, recorder.shownNote.find(" the plug-in gave w")) << recorder.shownNote;
        EXPECT_NE(std::string::npos, recorder.shownNote.find(reason)) << recorder.shownNote;
        EXPECT_FALSE(recorder.shownMesh);
        EXPECT_FALSE(recorder.shownLandmarks);
    }
    // None of the refused results created the group; this must be checked before the valid result
    // below is stored.
    EXPECT_EQ(0, ItemNamed("Plugin Result"));

    // An empty mesh beside points stands for no mesh: the points are stored and shown, nothing is said.
    auto host = Host(plugin, 5, {ids[1]});
    TessorelPlugin::MESH empty;
    TessorelPlugin::LANDMARKPOINTS points;
    points.points.Resize(2);
    points.points.data[1].x = 2.0f;
    EXPECT_TRUE(host->AddResultToProject(&empty, &points, nullptr));
    EXPECT_TRUE(host->ShowResult(&empty, &points, true));
    EXPECT_EQ("", host->GetStoreFailures());
    EXPECT_EQ("", recorder.shownNote);
    EXPECT_TRUE(recorder.shownLandmarks);
    // With neither a mesh nor points there is nothing to store, and unlike the empty mesh beside
    // points, this is recorded as a failure.
    EXPECT_FALSE(host->AddResultToProject(nullptr, nullptr, nullptr));
    EXPECT_NE(std::string::npos, host->GetStoreFailures().find("it holds neither a mesh nor points"));
}

TEST_F(PluginOperationTest, ImportedFilesBecomeDocumentsOfTheResultGroup)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    const std::string file = folder.File("notes.txt");
    // The temporary stream closes at the end of the statement, so the file is completely written
    // before the plug-in's run imports it.
    std::ofstream(file) << "measured\n";
    // The path travels through the environment because Run has no parameter for a file name.
    setenv("TESSOREL_TEST_IMPORT_FILE", file.c_str(), 1);
    std::string report;
    EXPECT_TRUE(Run(plugin, 6, {ids[1]}, report)) << report;
    const int group = ItemNamed("Plugin Result");
    ASSERT_NE(0, group);
    // The document carries the file's name without its extension, so notes.txt is found as
    // "notes".
    const int document = database.FindItem("notes", group, true);
    ASSERT_NE(0, document);
    EXPECT_EQ(CModelDatabase::kTypeDocument, database.GetItem(document).GetType());
    EXPECT_EQ(1, recorder.changes);

    setenv("TESSOREL_TEST_IMPORT_FILE", folder.File("missing.txt").c_str(), 1);
    EXPECT_FALSE(Run(plugin, 6, {ids[1]}, report));
    // The count still stands at 1 from the first import, so the failed one did not announce a
    // change.
    EXPECT_EQ(1, recorder.changes) << "an unreadable file sends nothing";
    // The environment belongs to the whole test process, so the variable is removed to keep it
    // from reaching later tests.
    unsetenv("TESSOREL_TEST_IMPORT_FILE");
}

TEST_F(PluginOperationTest, VersionTwoPluginReachesEveryServiceThroughTheAdapter)
{
    CPluginLibrary& plugin = Load("HostServicesV2Plugin.so");
    ASSERT_EQ(257, plugin.GetVersion());
    // The host is kept in the test instead of being made by Run, because the point sets it has
    // stored are read after the run.
    auto host = Host(plugin, 0, {ids[0], ids[1]});
    CPluginOperationRequest request;
    request.operation = *plugin.GetOperation(0);
    request.jobs = MakePluginJobs(database, request.operation.type, host->itemIds);
    std::string report;
    ASSERT_TRUE(RunPluginOperation(*host, request, report)) << report;
    // The log has one line per service with its answer. "import false" is part of the expected
    // result: that refusal does not make the whole run fail.
    EXPECT_EQ("operation 0 meshes 2 sets 2\nprogress true\nstatus true\nshow true\nimport false\nadd true\n"
              "store true\n",
              TakeLog("HostServicesV2Plugin.so"));
    // Must hold before back() is called, which has no defined result on an empty vector.
    ASSERT_FALSE(recorder.progress.empty());
    EXPECT_EQ(std::make_pair(3, 4), recorder.progress.back());
    EXPECT_EQ("Status two", recorder.texts.back());
    EXPECT_EQ(std::vector<std::string>{"Message two"}, recorder.messages);
    EXPECT_NE(0, database.FindItem("Two", ItemNamed("Plugin Result"), true));
    ASSERT_EQ(1u, host->GetStoredPointSets().size());
    const TessorelPlugin::LANDMARKPOINTS& stored = host->GetStoredPointSets().begin()->second;
    // The stored sets are keyed by item id, and the one entry belongs to the specimen, not to the
    // atlas.
    EXPECT_EQ(ids[1], host->GetStoredPointSets().begin()->first);
    // Without at least one point the loop below would check nothing and still pass.
    ASSERT_GT(stored.points.count, 0);
    for (std::int32_t i = 0; i < stored.points.count; ++i)
        EXPECT_EQ(0, stored.points.data[i].missing + stored.points.data[i].missingSymmetry);
}

TEST_F(PluginOperationTest, AnOperationWithoutItsExportAnswersFalse)
{
    CPluginLibrary& plugin = Load("Version2Plugin.so");
    // A bare host without project or callbacks is enough, since neither call gets as far as
    // running an operation.
    CPluginOperationHelperV3 host;
    TessorelPlugin::Vector<TessorelPlugin::MESH> meshes;
    TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS> sets;
    std::string error;
    // Operation 1 has no export to call here, and the second call asks for type 7; both answer
    // false and leave the error text empty.
    EXPECT_FALSE(plugin.InvokeOperationType4(1, &meshes, &sets, &host, &error));
    EXPECT_FALSE(plugin.InvokeOperation(7, 0, &meshes, &sets, &host, &error));
    EXPECT_TRUE(error.empty());
}

TEST_F(PluginOperationTest, ResultNamedLikeAnItemElsewhereGetsANameOfItsOwn)
{
    // An unloaded library is enough because the test calls the host's store service directly and
    // runs no operation. It goes into libraries so that the host's pointer stays valid for the
    // whole test.
    auto host = Host(*libraries.emplace_back(std::make_unique<CPluginLibrary>()), 0, {ids[1]});
    const CLandmarkData specimen = ReadLandmarks(ids[1]);
    TessorelPlugin::LANDMARKPOINTS points;
    points.points.Resize(2);
    points.points.data[1].x = 5;
    const struct
    {
        const char* name;
        const char* stored;
    } cases[] = {
        {"s1.ply", "s1.ply (1)"},               // a specimen elsewhere keeps its landmarks
        {"Plugin Result", "Plugin Result (1)"}, // not into the result group itself
        {"100% done", "100% done"},             // a name found nowhere stays
    };
    for (const auto& c : cases)
    {
        const TessorelPlugin::String name(c.name);
        EXPECT_TRUE(host->AddResultToProject(nullptr, &points, &name)) << c.name;
        // Searching from the host's own group id shows that the item landed there and not beside
        // the specimen of the same name.
        const int item = database.FindItem(c.stored, host->resultGroupId, true);
        ASSERT_NE(0, item) << c.name;
        EXPECT_EQ(CModelDatabase::kTypePoints, database.GetItem(item).GetType()) << c.name;
    }
    const CLandmarkData after = ReadLandmarks(ids[1]);
    EXPECT_EQ(specimen.GetNumberOfPoints(), after.GetNumberOfPoints());
}

// The misbehaving plug-in leaves out its operation 3 (an unknown type): each offered operation still runs
// under its own number, the one GetOperationInformation was asked with.
TEST_F(PluginOperationTest, EveryOfferedOperationRunsUnderItsOwnNumber)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    // The numbers run from 0 to 11 with 3 left out, which leaves 11 operations at positions 0 to
    // 10.
    ASSERT_EQ(11u, plugin.GetOperationCount());
    EXPECT_NE(std::string::npos, plugin.GetErrorText().find("Invalid operation type (9) for operation (3)"));
    TessorelPlugin::Vector<TessorelPlugin::MESH> meshes;
    TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS> sets;
    // Pairs of position and number on both sides of the gap: up to position 2 they agree, and from
    // position 3 on the number is one higher.
    for (const auto& [position, number] : std::vector<std::pair<std::size_t, int>>{{2, 2}, {3, 4}, {4, 5}})
    {
        const std::int32_t listed = plugin.GetOperationNumber(position);
        EXPECT_EQ(number, listed) << position;
        EXPECT_EQ("Op " + std::to_string(number), plugin.GetOperationName(position));
        auto host = Host(plugin, listed, {});
        EXPECT_TRUE(plugin.InvokeOperation(1, listed, &meshes, &sets, host.get()));
        // TakeLog empties the log, so each round sees only the line of its own operation.
        EXPECT_EQ("ran " + std::to_string(number) + " meshes 0\n", TakeLog("MisbehavingPlugin.so"));
    }
    // Position 11 is one past the last; the answer is -1 because 0 is a real operation number.
    EXPECT_EQ(-1, plugin.GetOperationNumber(11));
}

// Counts beyond the arrays: the mesh's points claim 3,000,000 over 3, the point list likewise. Nothing is
// read, stored or shown, and the run fails naming the plug-in and the operation.
TEST_F(PluginOperationTest, ResultsThatClaimMoreThanTheyHoldAreRefusedByName)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    // Taken before the run, so the comparison at the end covers the refused mesh and the refused
    // points together.
    const auto untouched = ProjectBytes();
    std::string report;
    EXPECT_FALSE(Run(plugin, 7, {ids[1]}, report));
    EXPECT_NE(std::string::npos, TakeLog("MisbehavingPlugin.so").find("overclaimed added no no"));
    const std::string from =
        " from \"Overclaiming result\" of the plug-in \"Misbehaving Test\" was not taken: ";
    // The check compares the claimed count with the true size of the array, so the message can
    // give both numbers.
    const std::string points = "the points: the count 3000000 exceeds the 3 elements of the array.\r\n";
    EXPECT_NE(std::string::npos, report.find("The mesh of a result" + from + points)) << report;
    EXPECT_NE(std::string::npos, report.find("The points of a result" + from + points)) << report;
    EXPECT_NE(std::string::npos, report.find("The mesh of a result to show" + from + points)) << report;
    // The show callback is still called once, but it carries neither mesh nor landmarks.
    EXPECT_EQ(1, recorder.shown);
    EXPECT_FALSE(recorder.shownMesh);
    EXPECT_FALSE(recorder.shownLandmarks);
    EXPECT_EQ(0, ItemNamed("Plugin Result"));
    EXPECT_EQ(untouched, ProjectBytes());
}

// Records made the way a careless plug-in makes them, each count beyond its array: every host service
// that reads one refuses it and says which, naming the operation.
TEST_F(PluginOperationTest, EveryRecordAHostServiceReadsIsCheckedAgainstItsArray)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    auto host = Host(plugin, 5, {ids[1]});
    TessorelPlugin::String text("ab");
    // The array holds 3 characters, "ab" and its terminator, while the count now claims 1000.
    text.count = 1000;
    // A refused status text still answers true, so the plug-in is not told to stop, and an empty
    // text is passed on. A refused message, below, does not reach the callback at all.
    EXPECT_TRUE(host->SetStatusText(&text));
    EXPECT_EQ("", recorder.texts.back());
    host->ShowMessage(&text);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_FALSE(host->ImportFileToProject(&text));
    TessorelPlugin::LANDMARKPOINTS set;
    set.points.Resize(2);
    set.points.data[1].name = "2";
    // The bad count sits inside a point's name while the list of points is correct, so this proves
    // that the check goes down into nested records.
    set.points.data[1].name.count = 5000;
    EXPECT_FALSE(host->StoreNamedPointSet(ids[1], &set));
    EXPECT_TRUE(host->GetStoredPointSets().empty());
    const std::string& said = host->GetStoreFailures();
    // Each entry is only the beginning of a message, enough to tell which service refused the
    // record; all of them are gathered in the same host.
    for (const std::string& line :
         {std::string(
              "A status text from \"Op 5\" of the plug-in \"Misbehaving Test\" was not taken: the text: the "
              "count 1000 exceeds"),
          std::string("A message from \"Op 5\""), std::string("The path of a file to import from \"Op 5\""),
          std::string(
              "The point set for \"s1.ply\" from \"Op 5\" of the plug-in \"Misbehaving Test\" was not "
              "taken: a point's name: the count 5000 exceeds")})
        EXPECT_NE(std::string::npos, said.find(line)) << said;
    // The arrays go back with the counts they were made with.
    text.count = 3;
    // The name "2" is one character and its terminator, counted in the same way as the 3 for "ab".
    set.points.data[1].name.count = 2;
}

// Minimum 1 of a type-1 operation that also counts point sets: with only a point set selected, the menu
// enables it, but no mesh would reach the plug-in.
TEST_F(PluginOperationTest, TheMinimumOfItemsIsEnforcedOnWhatReachesThePlugin)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    // The point set is the only item given to the first run; it has no mesh, so the operation is
    // left with 0 usable items.
    ASSERT_NE(0, AddCast());
    std::string report;
    EXPECT_FALSE(Run(plugin, 10, {ItemNamed("cast")}, report));
    EXPECT_EQ("\"Needs one mesh\" of the plug-in \"Misbehaving Test\" needs at least 1 selected item that it "
              "can take, and got 0; it was not run.\r\n",
              report);
    // The empty log proves that the host decided this on its own, before calling the plug-in.
    EXPECT_EQ("", TakeLog("MisbehavingPlugin.so")) << "not called";
    EXPECT_TRUE(Run(plugin, 10, {ids[1]}, report)) << report;
    EXPECT_EQ("ran 10 meshes 1\n", TakeLog("MisbehavingPlugin.so"));
    EXPECT_EQ("Running \"Needs one mesh\" of the plug-in \"Misbehaving Test\"...", recorder.texts.back())
        << "the progress words name the plug-in and its operation";
}

TEST_F(PluginOperationTest, ThrownExceptionsAndCancelsEndWithTheirOwnWords)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    std::string report;
    EXPECT_FALSE(Run(plugin, 9, {ids[1]}, report));
    // The text of the exception itself ends the report, so the user reads the plug-in's own
    // reason.
    EXPECT_EQ("\"Throws\" of the plug-in \"Misbehaving Test\" let an exception out: out of cheese", report);
    const std::string operation = plugin.DescribeOperation(9);
    const struct
    {
        bool succeeded;
        bool cancelled;
        const char* report;
        std::string text;
    } cases[] = {
        {true, false, "", "Finished plugin operation."},
        {true, true, "",
         "The plug-in did not stop when asked: \"Throws\" of the plug-in \"Misbehaving Test\" ran on after "
         "Cancel to its end.\r\n\r\nFinished plugin operation."},
        {false, true, "",
         "The plugin operation \"Throws\" of the plug-in \"Misbehaving Test\" was cancelled."},
        {false, false, "why", "An error occurred during the plugin operation.\r\n\r\nwhy"},
        {true, false, "Could not read s2.", "Finished plugin operation."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, DescribePluginRunEnd(c.succeeded, c.cancelled, operation, c.report));
}

// An operation that never reports holds the worker after Cancel: while it runs, the close question names
// it and says it has not answered the stop; released, it sees the stop at its first report.
TEST_F(PluginOperationTest, AnOperationThatNeverReportsIsNamedWhileItHoldsTheWorker)
{
    CPluginLibrary& plugin = Load("MisbehavingPlugin.so");
    // Empties the log first, so that the word "looping" found below can only come from this run.
    TakeLog("MisbehavingPlugin.so");
    CPluginRunWatch watch(plugin.DescribeOperation(6));
    std::string report;
    // Starts as true so that the false expected at the end must have been written by the worker.
    bool succeeded = true;
    std::thread worker(
        [&]
        {
            succeeded = Run(plugin, 6, {ids[1]}, report);
            // Set after the result is stored, so the watch reports the end only once the run has
            // returned.
            watch.SetFinished();
        });
    // The export is read directly because TakeLog would clear the log, while this loop has to read
    // it repeatedly as the operation runs.
    auto log = Export<const char* (*)()>(plugin, "TestLog");
    ASSERT_NE(nullptr, log);
    // Waits until the operation is inside its loop; a Cancel given earlier might arrive before the
    // plug-in was even called.
    while (std::string(log()).find("looping") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    recorder.goOn = false; // Cancel
    watch.AskStop();
    EXPECT_FALSE(watch.IsFinished());
    // At this point the stop has been asked for but not answered, and the question must begin with
    // these words.
    EXPECT_EQ(0u, watch.DescribeCloseQuestion().find(
                      "The plug-in operation \"Never polls\" of the plug-in \"Misbehaving Test\" is still "
                      "running; the plug-in has not answered the stop."))
        << watch.DescribeCloseQuestion();
    EXPECT_EQ(
        "The plug-in has not answered the stop yet: \"Never polls\" of the plug-in \"Misbehaving Test\".",
        watch.DescribeStopNotAnswered());
    // The release has to come before join: the operation loops until it is released, so joining
    // first would wait forever.
    Export<void (*)()>(plugin, "TestRelease")();
    // After join the worker has ended, and succeeded can be read without another thread writing to
    // it.
    worker.join();
    EXPECT_TRUE(watch.IsFinished());
    EXPECT_FALSE(succeeded) << "its one report answered the stop";
}

// Texts a plug-in gives that are not UTF-8 (its file name, an operation's name, a message) are shown with
// replacement marks where the bytes cannot be read, not dropped.
TEST_F(PluginOperationTest, TextsThatAreNoUtf8AreShownWithReplacementMarks)
{
    // The UTF-8 bytes of U+FFFD, the replacement character.
    const std::string mark = "\xEF\xBF\xBD";
    auto library = std::make_unique<CPluginLibrary>();
    // The file loaded is the ordinary one; only the label has the odd byte. In UTF-8, E9 announces
    // two more bytes, but ".s" cannot continue it, so one mark replaces E9 and ".so" is kept.
    ASSERT_TRUE(library->Load(folder.File("Plugins/MisbehavingPlugin.so"), "Mis\xE9.so", false));
    EXPECT_EQ("Mis" + mark + ".so", library->GetFileLabel());
    const CPluginLibrary& plugin = *libraries.emplace_back(std::move(library));
    // Asked by the plug-in's number 11, not by position; position 11 does not exist in this
    // library.
    EXPECT_EQ("Caf" + mark + "\tlatin-1", plugin.GetOperationNameByNumber(11));
    std::string report;
    EXPECT_TRUE(Run(plugin, 11, {ids[1]}, report)) << report;
    // Two unreadable bytes in a row become two marks, while the letters around them are kept.
    EXPECT_EQ(std::vector<std::string>{"Gr" + mark + mark + "e"}, recorder.messages);
}

// An operation that takes meshes, offered a point set: the run names the item and why.
TEST_F(PluginOperationTest, AnItemTheOperationCannotTakeIsNamed)
{
    CPluginLibrary& plugin = Load("HostServicesPlugin.so");
    ASSERT_NE(0, AddCast());
    const int id = ItemNamed("cast");
    auto host = Host(plugin, 2, {ids[1], id});
    CPluginOperationRequest request;
    request.operation = *plugin.GetOperation(2);
    // Written by hand instead of by MakePluginJobs, so that the point set is offered with a mesh
    // job too and the run itself has to deal with the mesh that is not there.
    request.jobs = {{CExportParameters::kPly, ids[1]},
                    {CExportParameters::kPoints, ids[1]},
                    {CExportParameters::kPly, id},
                    {CExportParameters::kPoints, id}};
    std::string report;
    EXPECT_FALSE(RunPluginOperation(*host, request, report));
    EXPECT_NE(std::string::npos,
              report.find("\"cast\" has no mesh: the plug-in operation takes the meshes of specimens."))
        << report;
    // The message uses the item's name from the project, so no general wording that begins with
    // "Item " may appear.
    EXPECT_EQ(std::string::npos, report.find("Item ")) << report;
}
} // namespace
