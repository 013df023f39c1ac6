#include "transfer/TransferOperations.h"

#include "transfer/ExtractLargestPiece.h"
#include "transfer/LandmarkTransfer.h"
#include "transfer/RecordCount.h"
#include "transfer/TemplateProjection.h"
#include "transfer/TestOperations.h"
#include "transfer/TransferFolder.h"
#include "transfer/TransferRecordSets.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MeasureMirrorFit.h"
#include "toolbox/MirrorImageWords.h"
#include "toolbox/OrientTriangles.h"
#include "toolbox/OrientationWords.h"
#include "toolbox/WriteNewFile.h"
#include "blobs/CLandmarkRecordSet.h"

#include <algorithm>
#include <functional>
#include <span>

using TessorelPlugin::ITessorelApp;
using TessorelPlugin::LANDMARKPOINTS;
using TessorelPlugin::MESH;
using TessorelPlugin::String;
using TessorelPlugin::Vector;

namespace
{

constexpr std::int32_t kProgressPerTarget = 100;

bool Refuse(std::string& why, const std::string& reason)
{
    why = reason;
    return false;
}

// The mesh as a CMesh, whole or only its largest component, its outside decided (OrientClosedParts, before
// the largest component is taken: another part may hold it); why says what is wrong with an unusable mesh
// (one open and facing both ways among them), note which triangles were turned.
bool ConvertPluginMesh(const MESH& source, CMesh& mesh, std::string& why, std::string& note, bool whole)
{
    note.clear();
    mesh.Clear();
    const std::int32_t points = RecordCount(&source.points);
    const std::int32_t triangles = RecordCount(&source.triangles);
    if (points == 0)
        return Refuse(why, "the mesh has no points");
    if (triangles == 0)
        return Refuse(why, "the mesh has no triangles");
    for (std::int32_t t = 0; t < triangles; ++t)
        for (const std::int32_t v : source.triangles.data[t].index)
            if (v < 0 || v >= points)
                return Refuse(why, "triangle " + std::to_string(t) + " names a point the mesh does not have");
    CMesh all;
    all.Allocate(points, triangles);
    for (std::int32_t i = 0; i < points; ++i)
    {
        const TessorelPlugin::MESHPOINT& p = source.points.data[i];
        all.GetVertex(i) = Toolbox::CPoint<float>(p.x, p.y, p.z);
        std::uint8_t* colour = all.GetVertexColor(i);
        const float rgb[3] = {p.r, p.g, p.b};
        for (int c = 0; c < 3; ++c)
            colour[c] = static_cast<std::uint8_t>(std::clamp(rgb[c] * 255.0f, 0.0f, 255.0f));
    }
    for (std::int32_t t = 0; t < triangles; ++t)
        for (int c = 0; c < 3; ++c)
            all.GetTriangle(t).SetCorner(c, &all.GetKnot(source.triangles.data[t].index[c]));
    const CTriangleOrientation orientation = OrientClosedParts(all);
    const std::string name = source.name.GetText();
    if (const std::string refusal = OrientationRefusal(orientation, name, "transfer"); !refusal.empty())
        return Refuse(why, refusal);
    note = OrientationNote(orientation, name, "before the transfer");
    // The largest piece keeps the file's order of triangles and vertices: a mesh of one piece keeps its
    // numbering (results built on the template, operation 6's model, rely on it), and vertices no triangle
    // uses are dropped, so they neither anchor a landmark nor draw the matching off the surface.
    if (whole)
        mesh = std::move(all);
    else
        ExtractLargestPiece(all, mesh);
    mesh.ComputeVertexNormals();
    why = CheckTransferMesh(mesh);
    return why.empty();
}

std::vector<TransferLandmark> ToLandmarks(const LANDMARKPOINTS& set)
{
    std::vector<TransferLandmark> landmarks;
    for (std::int32_t i = 0; i < RecordCount(&set.points); ++i)
    {
        const TessorelPlugin::POINT& p = set.points.data[i];
        landmarks.push_back(
            {p.name.GetText(), p.missing, p.missingSymmetry, {p.x, p.y, p.z}, {p.nx, p.ny, p.nz}});
    }
    return landmarks;
}

void ToPluginPoints(const std::vector<TransferLandmark>& landmarks, LANDMARKPOINTS& set)
{
    set.points.Resize(static_cast<std::int32_t>(landmarks.size()));
    for (std::size_t i = 0; i < landmarks.size(); ++i)
    {
        TessorelPlugin::POINT& p = set.points.data[i];
        const TransferLandmark& l = landmarks[i];
        p.missing = l.missing;
        p.missingSymmetry = l.missingSymmetry;
        p.x = l.position.x, p.y = l.position.y, p.z = l.position.z;
        p.nx = l.normal.x, p.ny = l.normal.y, p.nz = l.normal.z;
        p.name = String(l.name.c_str());
    }
}

void ToPluginMesh(const CMesh& mesh, MESH& out)
{
    out.points.Resize(mesh.GetVertexCount());
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        const auto& p = mesh.GetVertex(i);
        const auto n =
            i < mesh.GetVertexNormalCount() ? mesh.GetVertexNormal(i) : Toolbox::CVector<float>(0, 0, 0);
        const std::uint8_t* c = mesh.GetColorSetCount() > 0 ? mesh.GetVertexColor(i) : nullptr;
        out.points.data[i] = {p.x,
                              p.y,
                              p.z,
                              n.x,
                              n.y,
                              n.z,
                              c ? c[0] / 255.0f : 0.5f,
                              c ? c[1] / 255.0f : 0.5f,
                              c ? c[2] / 255.0f : 0.5f};
    }
    out.triangles.Resize(mesh.GetTriangleCount());
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int c = 0; c < 3; ++c)
            out.triangles.data[t].index[c] = mesh.GetTriangle(t).GetVertex(c);
}

// Counts targets by outcome for the summary and reports status and progress to the host.
class TargetRun
{
public:
    TargetRun(ITessorelApp* app, std::string title, std::int32_t targets)
        : m_app(app), m_title(std::move(title)), m_targets(targets)
    {
    }

    // The progress callback for target g (1-based) named name.
    CDeformationEngine::Progress ProgressFor(std::int32_t g, const std::string& name)
    {
        return [this, g, name](const std::string& status, float done)
        { return Report(g, name + ": " + status, done); };
    }

    bool Report(std::int32_t g, const std::string& status, float done)
    {
        const std::string text = m_title + " - target " + std::to_string(g) + " of " +
                                 std::to_string(m_targets) + " (" + status + ")";
        const String message(text.c_str());
        m_app->SetStatusText(&message);
        const auto step = static_cast<std::int32_t>((g - 1) * kProgressPerTarget + done * kProgressPerTarget);
        if (!m_app->SetProgress(step, m_targets * kProgressPerTarget))
            m_cancelled = true;
        return !m_cancelled;
    }

    // poorFit: its landmarks lie far from where the template's shape puts them (its note says where).
    // undecided: its shape does not decide the template's pose (its note says how to fix it).
    void Done(bool poorFit = false, bool undecided = false)
    {
        ++m_done;
        m_poorFits += poorFit ? 1 : 0;
        m_undecided += undecided ? 1 : 0;
    }
    // A target done whose result went into a file: the summary names the file and its folder.
    void Wrote(const std::string& folder, const std::string& fileName)
    {
        ++m_done;
        m_folder = folder;
        m_files.push_back(fileName);
    }
    // A line for the summary about a target that was done with reservations.
    void Note(const std::string& name, const std::string& notes)
    {
        if (!notes.empty())
            Add(m_notes, name, notes);
    }
    // A target done that already holds every landmark stored for it: nothing new reaches it, and the
    // transfer can only offer other places for its own landmarks (the program asks before moving them and
    // says what it did).
    void NothingNew(const std::string& name, std::size_t held)
    {
        ++m_done;
        Add(m_nothingNew, name,
            "it already holds all " + std::to_string(held) +
                " landmarks, so the transfer can only move them to the transferred places");
    }
    void Refused(const std::string& name, const std::string& why) { Add(m_refused, name, why); }
    void Failed(const std::string& name, const std::string& why) { Add(m_failed, name, why); }
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }

    void ShowSummary() const
    {
        std::string text =
            "Plugin Result:\r\n" + m_title + "\r\n" + std::to_string(m_done) + " of " +
            std::to_string(m_targets) + " targets done" +
            (m_poorFits > 0 ? ", " + std::to_string(m_poorFits) + " of them with a poor fit" : "") +
            (m_undecided > 0
                 ? ", " + std::to_string(m_undecided) + " of them in a pose their shape does not decide"
                 : "") +
            "\r\n";
        if (m_cancelled)
            text += "Cancelled; nothing is stored.\r\n";
        if (!m_files.empty())
        {
            text += "Written to the folder " + m_folder + ":\r\n";
            for (const std::string& file : m_files)
                text += "    " + file + "\r\n";
        }
        for (const auto& [label, lines] :
             {std::pair{"Nothing new for", &m_nothingNew}, std::pair{"Refused", &m_refused},
              std::pair{"Failed", &m_failed}, std::pair{"Note", &m_notes}})
            for (const std::string& line : *lines)
                text += std::string(label) + " " + line + "\r\n";
        const String message(text.c_str());
        m_app->ShowMessage(&message);
    }

private:
    static void Add(std::vector<std::string>& lines, const std::string& name, const std::string& why)
    {
        lines.push_back("\"" + name + "\": " + why);
    }

    ITessorelApp* m_app;
    std::string m_title;
    std::int32_t m_targets;
    std::int32_t m_done = 0;
    std::int32_t m_poorFits = 0;
    std::int32_t m_undecided = 0;
    std::vector<std::string> m_nothingNew, m_refused, m_failed, m_notes, m_files;
    std::string m_folder;
    bool m_cancelled = false;
};

// Writes a target's result file into the plug-in's folder under a new name (WriteNewFile: an earlier file
// of that name is kept, whoever made it) and tells the run the name written, or the failure.
void WriteResultFile(TargetRun& run, const std::string& name, const std::string& folder,
                     const std::string& fileName, std::span<const std::uint8_t> bytes)
{
    std::string written, error;
    if (!WriteNewFile(folder + fileName, bytes, written, error))
        return run.Failed(name, error);
    run.Wrote(folder, DescribeWrittenFile(folder + fileName, written));
}

// Checks the inputs shared by all five operations; false after telling the user.
bool CheckInputs(const Vector<MESH>* meshes, const Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    if (RecordCount(sets) < RecordCount(meshes))
    {
        const String message(
            "Plugin Result:\r\nEvery selected mesh needs its landmark set; fewer landmark sets "
            "than meshes were passed.\r\n");
        app->ShowMessage(&message);
        return false;
    }
    return true;
}

void Record(TargetRun& run, const std::string& name, TransferOutcome::Status status, const std::string& why)
{
    switch (status)
    {
    case TransferOutcome::Status::Done:
        run.Done();
        break;
    case TransferOutcome::Status::Refused:
        run.Refused(name, why);
        break;
    case TransferOutcome::Status::Failed:
        run.Failed(name, why);
        break;
    case TransferOutcome::Status::Cancelled:
        run.Cancel();
        break;
    }
}

// The words that refuse target g when its landmarks, paired with the template's by name, fit them far
// better mirrored (a left element where the template is a right one); empty when they do not.
std::string CheckMirrorImage(const Vector<MESH>* meshes, const Vector<LANDMARKPOINTS>* sets, std::int32_t g)
{
    const std::vector<TransferLandmark> templateLandmarks = ToLandmarks(sets->data[0]);
    const std::vector<TransferLandmark> targetLandmarks = ToLandmarks(sets->data[g]);
    std::vector<std::pair<int, int>> matched;
    std::vector<int> unmatched;
    MatchLandmarksByName(templateLandmarks, targetLandmarks, matched, unmatched);
    CSimplePointSet target, atlas;
    for (const auto& [i, j] : matched)
    {
        const TransferLandmark& a = templateLandmarks[static_cast<std::size_t>(i)];
        const TransferLandmark& b = targetLandmarks[static_cast<std::size_t>(j)];
        atlas.AddPoint(a.position, a.missing != 0, 0);
        target.AddPoint(b.position, b.missing != 0, 0);
    }
    return MirrorImageRefusal(MeasureMirrorFit(target, atlas), meshes->data[g].name.GetText(), "template",
                              meshes->data[0].name.GetText(), "transfer", false);
}

// Runs perTarget for every target g whose template and target convert (whole meshes, or only their
// largest components) and that is no mirror image of the template; stops on a cancel.
bool ForEachTarget(const Vector<MESH>* meshes, const Vector<LANDMARKPOINTS>* sets, TargetRun& run,
                   CMesh& templateMesh, bool whole,
                   const std::function<void(std::int32_t, const std::string&, CMesh&)>& perTarget)
{
    const std::int32_t count = RecordCount(meshes);
    std::string why, templateNote;
    const bool templateUsable = ConvertPluginMesh(meshes->data[0], templateMesh, why, templateNote, whole);
    run.Note(meshes->data[0].name.GetText(), templateNote);
    for (std::int32_t g = 1; g < count && !run.Cancelled(); ++g)
    {
        const std::string name = meshes->data[g].name.GetText();
        if (!run.Report(g, name + ": preparing", 0))
            break;
        if (!templateUsable)
        {
            run.Refused(name, "the template cannot be used: " + why);
            continue;
        }
        // Checked before its triangles are turned: a mirror's face inward, and it is no inside-out scan.
        if (const std::string mirror = CheckMirrorImage(meshes, sets, g); !mirror.empty())
        {
            run.Refused(name, mirror);
            continue;
        }
        CMesh target;
        std::string targetWhy, targetNote;
        if (!ConvertPluginMesh(meshes->data[g], target, targetWhy, targetNote, whole))
        {
            run.Refused(name, targetWhy);
            continue;
        }
        run.Note(name, targetNote);
        perTarget(g, name, target);
    }
    return !run.Cancelled();
}

} // namespace

bool RunLandmarkTransfer(std::int32_t operation, const Vector<MESH>* meshes,
                         const Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    if (app == nullptr)
        return false;
    // Without a target there is nothing to transfer: the counts of what was passed are the summary.
    if (RecordCount(meshes) <= 1)
        return ShowTestMessage(meshes, sets, app);
    if (!CheckInputs(meshes, sets, app))
        return false;
    std::string folderError;
    const std::string folder = operation == 9 ? GetTransferFolder(folderError) : std::string();
    if (operation == 9 && folder.empty())
    {
        const String message(("Plugin Result:\r\n" + folderError + "\r\n").c_str());
        app->ShowMessage(&message);
        return false;
    }
    TargetRun run(app, operation == 9 ? "Landmark Transfer" : "Landmark Transfer for bijective meshes",
                  RecordCount(meshes) - 1);
    const std::vector<TransferLandmark> templateLandmarks = ToLandmarks(sets->data[0]);
    CMesh templateMesh;
    ForEachTarget(meshes, sets, run, templateMesh, false,
                  [&](std::int32_t g, const std::string& name, CMesh& target)
                  {
                      const std::vector<TransferLandmark> targetLandmarks = ToLandmarks(sets->data[g]);
                      const TransferOutcome outcome = TransferLandmarks(
                          operation, templateMesh, templateLandmarks, target, targetLandmarks,
                          {meshes->data[0].name.GetText(), name}, folder, run.ProgressFor(g, name));
                      if (outcome.status != TransferOutcome::Status::Done)
                          return Record(run, name, outcome.status, outcome.why);
                      run.Note(name, outcome.notes);
                      LANDMARKPOINTS result;
                      ToPluginPoints(outcome.landmarks, result);
                      std::vector<std::pair<int, int>> held;
                      std::vector<int> lacking;
                      MatchLandmarksByName(templateLandmarks, targetLandmarks, held, lacking);
                      if (!app->StoreNamedPointSet(sets->data[g].itemId, &result))
                          run.Failed(name, "the program did not accept its landmark set");
                      else if (lacking.empty())
                          run.NothingNew(name, held.size());
                      else
                          run.Done(outcome.poorFit, outcome.poseUndecided);
                  });
    // The summary says what became of every target, refusals and failures included: the operation answers
    // true unless it was cancelled, so that no second message follows it.
    run.ShowSummary();
    return !run.Cancelled();
}

bool RunTemplateProjection(std::int32_t operation, const Vector<MESH>* meshes,
                           const Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    if (app == nullptr)
        return false;
    // Without a target nothing is made: the counts of what was passed are the summary.
    if (RecordCount(meshes) <= 1)
        return ShowTestMessage(meshes, sets, app);
    if (!CheckInputs(meshes, sets, app))
        return false;
    std::string folderError;
    const std::string folder = operation == 6 ? std::string() : GetTransferFolder(folderError);
    if (operation != 6 && folder.empty())
    {
        const String message(("Plugin Result:\r\n" + folderError + "\r\n").c_str());
        app->ShowMessage(&message);
        return false;
    }
    static const char* const kTitles[3] = {"Project Template to Target", "TPS", "Compare 2 bijective meshes"};
    TargetRun run(app, kTitles[operation - 6], RecordCount(meshes) - 1);
    const std::vector<TransferLandmark> templateLandmarks = ToLandmarks(sets->data[0]);
    CMesh templateMesh;
    // The spline warps the whole template; the engine and the comparison use the largest components.
    ForEachTarget(
        meshes, sets, run, templateMesh, operation == 7,
        [&](std::int32_t g, const std::string& name, CMesh& target)
        {
            const std::vector<TransferLandmark> targetLandmarks = ToLandmarks(sets->data[g]);
            if (operation == 6)
            {
                const ProjectionOutcome outcome =
                    ProjectTemplate(templateMesh, templateLandmarks, target, targetLandmarks,
                                    {meshes->data[0].name.GetText(), name}, run.ProgressFor(g, name));
                if (outcome.status != TransferOutcome::Status::Done)
                    return Record(run, name, outcome.status, outcome.why);
                run.Note(name, outcome.notes);
                MESH resultMesh;
                LANDMARKPOINTS resultPoints;
                ToPluginMesh(outcome.mesh, resultMesh);
                std::vector<TransferLandmark> points;
                for (const auto& p : outcome.landmarks)
                    points.push_back({"", 0, 0, p, {0, 0, 0}});
                ToPluginPoints(points, resultPoints);
                const String model(("Template_" + ReduceToFileName(name)).c_str());
                if (app->AddResultToProject(&resultMesh, &resultPoints, &model))
                    run.Done();
                else
                    run.Failed(name, "the program did not add the model");
                return;
            }
            std::string error;
            const std::string fileName = (operation == 7 ? "TPS_" : "zBothMeshes_") + ReduceToFileName(name) +
                                         (operation == 7 ? ".ply" : ".comp");
            if (operation == 7)
            {
                CMesh warped = templateMesh;
                std::vector<std::pair<int, int>> matched;
                std::vector<int> unmatched;
                MatchLandmarksByName(templateLandmarks, targetLandmarks, matched, unmatched);
                std::vector<Toolbox::CPoint<float>> source, destination;
                for (const auto& [i, j] : matched)
                {
                    source.push_back(templateLandmarks[i].position);
                    destination.push_back(targetLandmarks[j].position);
                }
                WarpMeshByThinPlateSpline(warped, source, destination);
                run.Note(name, DescribeUnusedTargetLandmarks(targetLandmarks, matched));
                Toolbox::CMemoryFile stream;
                if (!CPlyFile::Write(stream, warped, true, CProgressManager(), error))
                    return run.Failed(name, folder + fileName + ": " + error);
                return WriteResultFile(run, name, folder, fileName,
                                       {stream.GetBuffer(), std::size_t(stream.Tell())});
            }
            if (const std::string unpaired = CheckBijectivePair(templateMesh, target); !unpaired.empty())
                return run.Refused(name, unpaired);
            if (!NormaliseMesh(templateMesh) || !NormaliseMesh(target))
                return run.Refused(name, "all points of a mesh lie in one place");
            if (!AlignMeshRigidly(templateMesh, target))
                return run.Refused(name, "its point count differs from the template's");
            CLandmarkRecordSet set;
            BuildBothMeshesRecordSet(set, templateMesh, target);
            Toolbox::CMemoryFile stream;
            if (!stream.WriteByteOrderMark() || !set.Save(stream))
                return run.Failed(name,
                                  folder + fileName + ": the record set could not be assembled in memory");
            WriteResultFile(run, name, folder, fileName, {stream.GetBuffer(), std::size_t(stream.Tell())});
        });
    run.ShowSummary();
    if (run.Cancelled())
        return false;
    if (operation == 8)
        return TestLoadIntoPaneC(meshes, sets, app);
    return true;
}
