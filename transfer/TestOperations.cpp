/*
 * Exercises the host interface with simple results built from the passed meshes and landmark sets.
 * Both load operations share PrepareResult, which averages the sets and colours a copy of the
 * first mesh, and then hand the records to the host. A cancel returns at once, while a failure is
 * carried in a flag that holds back later result and import calls but lets the status steps go on.
 * The database variant also writes two text files and imports them by the paths they were written
 * under.
 */
#include "transfer/TestOperations.h"

#include "transfer/RecordCount.h"
#include "transfer/TransferFolder.h"

#include "platform/Random.h"
#include "toolbox/WriteNewFile.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

using TessorelPlugin::ITessorelApp;
using TessorelPlugin::LANDMARKPOINTS;
using TessorelPlugin::MESH;
using TessorelPlugin::POINT;
using TessorelPlugin::String;
using TessorelPlugin::Vector;

namespace
{

// Gives an empty string for a count of zero or less, so the caller can join the lines without
// testing. format must hold exactly one %d; text beyond 79 characters is cut off.
std::string CountLine(const char* format, std::int32_t count)
{
    if (count <= 0)
        return {};
    char line[80];
    std::snprintf(line, sizeof line, format, static_cast<int>(count));
    return line;
}

// Sends the step's status text, then its progress; false when the user cancelled.
bool ReportStep(ITessorelApp* app, const char* text, std::int32_t step)
{
    const String status(text);
    app->SetStatusText(&status);
    return app->SetProgress(step, 3);
}

// The shared first two steps: the average set and the coloured first mesh. False on a cancel.
bool PrepareResult(const Vector<MESH>* meshes, const Vector<LANDMARKPOINTS>* sets, ITessorelApp* app,
                   LANDMARKPOINTS& points, MESH& mesh, bool& flag)
{
    // The flag tells whether the average worked, apart from the return value, which is false only
    // on a cancel. Without any sets it stays true and points stays empty.
    flag = true;
    if (!ReportStep(app, "Computing average", 0))
        return false;
    if (RecordCount(sets) > 0)
        flag = AverageLandmarkSets(sets, points.points);
    if (!ReportStep(app, "Changing color", 1))
        return false;
    // The colours are written into this copy, so the host's mesh keeps its own. Without meshes the
    // record stays empty and colouring has nothing to do.
    if (RecordCount(meshes) > 0)
        mesh = meshes->data[0];
    RandomizeVertexColours(mesh);
    return true;
}

// Writes the line of a test file into the plug-in's folder under a new name (an earlier file of the name
// is kept); the full path written on success, "" otherwise.
std::string WriteTestFile(const std::string& folder, const char* name, std::string& error)
{
    static const char kLine[] = "This is a test file\n";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(kLine);
    std::string written;
    // The length leaves out the terminating zero: the array has 21 bytes and the file gets 20.
    if (!WriteNewFile(folder + ReduceToFileName(name), std::span<const std::uint8_t>(bytes, sizeof kLine - 1),
                      written, error))
        return {};
    return written;
}

// Tells the user where the test files went: the folder, then each file's name as written on its own line.
void ShowWrittenFiles(ITessorelApp* app, const std::string& folder, const char* const (&names)[2],
                      const std::string (&paths)[2])
{
    std::string text = "Plugin Result:\r\nWritten to the folder " + folder + ":\r\n";
    for (int i = 0; i < 2; ++i)
        text += "    " + DescribeWrittenFile(folder + names[i], paths[i]) + "\r\n";
    const String message(text.c_str());
    app->ShowMessage(&message);
}

} // namespace

bool ShowTestMessage(const Vector<MESH>* meshes, const Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    const std::string text = "Plugin Result:\r\n" +
                             CountLine("Number of landmark sets passed: %d\r\n", RecordCount(sets)) +
                             CountLine("Number of meshes passed: %d\r\n", RecordCount(meshes));
    const String message(text.c_str());
    app->ShowMessage(&message);
    return true;
}

bool TestLoadIntoPaneC(const Vector<MESH>* meshes, const Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    LANDMARKPOINTS points;
    MESH mesh;
    bool flag = true;
    if (!PrepareResult(meshes, sets, app, points, mesh, flag))
        return false;
    if (!ReportStep(app, "Loading into C", 2))
        return false;
    if (flag)
        flag = app->ShowResult(&mesh, &points, true);
    // Reported even when the average or ShowResult failed; the failure reaches the caller through
    // flag. A cancel at this last step still turns a success into false.
    if (!ReportStep(app, "Done.", 3))
        return false;
    return flag;
}

bool TestLoadIntoDatabase(const Vector<MESH>* meshes, const Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    LANDMARKPOINTS points;
    MESH mesh;
    bool flag = true;
    if (!PrepareResult(meshes, sets, app, points, mesh, flag))
        return false;
    if (!ReportStep(app, "Appending to database", 2))
        return false;
    if (flag)
    {
        const String name("Plugin Result");
        flag = app->AddResultToProject(&mesh, &points, &name);
    }
    std::string error;
    const std::string folder = GetTransferFolder(error);
    std::string paths[2];
    const char* names[2] = {"Plugin Result.txt", "test.txt"};
    // With no folder the loop is skipped and both paths stay empty, so the message below shows the
    // error left by GetTransferFolder.
    for (int i = 0; i < 2 && !folder.empty(); ++i)
        paths[i] = WriteTestFile(folder, names[i], error);
    if (paths[0].empty() || paths[1].empty())
    {
        const String message(error.c_str());
        app->ShowMessage(&message);
        flag = false;
    }
    for (const std::string& path : paths)
    {
        // Tested before each file, so a failed import of the first skips the second.
        if (flag)
        {
            const String text(path.c_str());
            flag = app->ImportFileToProject(&text);
        }
    }
    // Depends on the files alone: the user learns where they are even when a host call failed and
    // flag is false.
    if (!paths[0].empty() && !paths[1].empty())
        ShowWrittenFiles(app, folder, names, paths);
    if (!ReportStep(app, "Done.", 3))
        return false;
    return flag;
}

bool AverageLandmarkSets(const Vector<LANDMARKPOINTS>* sets, Vector<POINT>& points)
{
    const std::int32_t setCount = RecordCount(sets);
    if (setCount == 0)
        return false;
    const std::int32_t pointCount = RecordCount(&sets->data[0].points);
    // Three running sums per point, x, y and z in a row: point 2 uses entries 6, 7 and 8.
    std::vector<double> sums(3 * static_cast<std::size_t>(pointCount), 0.0);
    std::vector<std::int32_t> present(pointCount, 0);
    for (std::int32_t s = 0; s < setCount; ++s)
    {
        const Vector<POINT>& set = sets->data[s].points;
        // The first set fixes the number of points. With 5 there, a set of 3 adds to points 0 to 2
        // only, and the extra points of a set of 8 are ignored.
        const std::int32_t n = std::min(pointCount, RecordCount(&set));
        for (std::int32_t i = 0; i < n; ++i)
        {
            const POINT& point = set.data[i];
            // A missing point adds neither to the sums nor to the count, so x values 1 and 3 plus
            // one missing point average to 4 / 2 = 2.
            if (point.missing != 0)
                continue;
            sums[3 * i] += point.x;
            sums[3 * i + 1] += point.y;
            sums[3 * i + 2] += point.z;
            ++present[i];
        }
    }
    points.Resize(pointCount);
    for (std::int32_t i = 0; i < pointCount; ++i)
    {
        POINT& point = points.data[i];
        point.missing = present[i] == 0 ? 1 : 0;
        // A divisor of 1 avoids 0 / 0 where no set has the point; it is then marked missing and
        // placed at 0, 0, 0.
        const double divisor = present[i] == 0 ? 1.0 : present[i];
        point.x = static_cast<float>(sums[3 * i] / divisor);
        point.y = static_cast<float>(sums[3 * i + 1] / divisor);
        point.z = static_cast<float>(sums[3 * i + 2] / divisor);
    }
    return true;
}

bool RandomizeVertexColours(MESH& mesh)
{
    // A fresh generator with a fixed seed on each call makes the colours repeatable. They also
    // depend on the order of the draws, red, green, blue, vertex by vertex, so reordering the
    // lines below changes them.
    Platform::CRandom15 random(1000);
    const std::int32_t count = RecordCount(&mesh.points);
    for (std::int32_t i = 0; i < count; ++i)
    {
        TessorelPlugin::MESHPOINT& point = mesh.points.data[i];
        point.r = static_cast<float>(random.Next()) / Platform::kRand15Max;
        point.g = static_cast<float>(random.Next()) / Platform::kRand15Max;
        point.b = static_cast<float>(random.Next()) / Platform::kRand15Max;
    }
    return true;
}
