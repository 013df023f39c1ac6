// Load into A of a model of 1,000,000 triangles, from the command to pane A's first painted frame, against
// opening the same PLY file as a mesh document to its first painted frame, in the same run of the real
// program under Xvfb (xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/LoadIntoPaneBench). Opening
// and closing the project or the document around each run is not timed.
//
// The parts of the load are timed alone as well, to show where the time goes: the load's work on the
// worker (payload uncompressed from the project, PLY parsed, principal frame, search structures of mesh
// and low-resolution mesh), the part of it before the pane is handed the specimen, the payload, the parse, the search structure, the curvature that a first
// curvature colouring computes, pane C's surfaces that the morph after the frame builds (on a worker), and
// the copies of the specimens that this morph takes on the user-interface thread.
//
// The project and the file are generated once into a temporary folder, which is removed at the end.

#include "bench/RunInWxApp.h"
#include "editor/CMorphJob.h"
#include "editor/FillMorphMeshes.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "frame/CMainFrame.h"
#include "views/CPlyDocument.h"
#include "views/CPlyView.h"
#include "frame/CTessorelApp.h"
#include "frame/CTessorelDocManager.h"
#include "platform/KeepFreedMemory.h"
#include "platform/Reporter.h"
#include "platform/wx/WxPlatform.h"
#include "project/CDeferredMeshSearch.h"
#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CModelDatabase.h"
#include "project/LoadIntoMeshData.h"
#include "project/TreeCommandRules.h"
#include "editor/ui/CDatabaseTreeView.h"

#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/ComputePrincipalAxes.h"

#include <benchmark/benchmark.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>
#include <wx/evtloop.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace
{
constexpr int kColumns = 708; // 708 x 708 vertices: 1,000,000 triangles and a few more
constexpr int kRows = 708;

// A wavy grid as binary PLY.
std::string GridPly()
{
    const int vertices = kColumns * kRows;
    const int faces = 2 * (kColumns - 1) * (kRows - 1);
    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
                      "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                      std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
    const auto put = [&](const void* data, std::size_t n) { ply.append(static_cast<const char*>(data), n); };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            const float v[3] = {static_cast<float>(c), static_cast<float>(r),
                                5.0f * std::sin(0.05f * static_cast<float>(c)) *
                                    std::cos(0.07f * static_cast<float>(r))};
            put(v, sizeof v);
        }
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c)
        {
            const int a = r * kColumns + c;
            const int quad[2][3] = {{a, a + 1, a + kColumns + 1}, {a, a + kColumns + 1, a + kColumns}};
            for (const auto& t : quad)
            {
                const unsigned char three = 3;
                put(&three, 1);
                put(t, sizeof t);
            }
        }
    return ply;
}

// The PLY file and the project "bench" with the same mesh as model "grid", written and closed; the
// model-level benchmarks open the project for reading.
struct CFixture
{
    CFixture()
    {
        folder = std::filesystem::temp_directory_path() / "tessorel-load-bench";
        std::filesystem::create_directories(folder);
        const std::string ply = GridPly();
        plyPath = (folder / "grid.ply").string();
        std::ofstream(plyPath, std::ios::binary).write(ply.data(), static_cast<std::streamsize>(ply.size()));
        projectPath = (folder / "grid.tess").string();
        CModelDatabase::CreateNewFile("bench", projectPath);
        CModelDatabase writer;
        writer.Open(projectPath);
        Toolbox::CMemoryFile mesh;
        mesh.WriteCharArray(ply.data(), static_cast<unsigned>(ply.size()));
        Toolbox::CMemoryFile landmarks;
        CImportQuestions questions;
        writer.ImportModel(mesh, landmarks, "grid", ".ply", 0, questions, model);
        writer.UpdateFile();
        writer.Close();
        std::string message;
        database.Open(projectPath, Toolbox::CGenericFile::kAccessRead, message);
    }
    ~CFixture()
    {
        database.Close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::string plyPath;
    std::string projectPath;
    CModelDatabase database;
    int model = 0;
};

CFixture& Fixture()
{
    static CFixture fixture;
    return fixture;
}

// ---- Command to first painted frame, in the real program ----

using Clock = std::chrono::steady_clock;

// Processes UI events until done answers true (false after a minute). done is checked after every event,
// so that the events queued behind the one that made it true (more frames, for instance) are not timed.
bool Pump(const std::function<bool()>& done)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(1);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!done())
    {
        if (Clock::now() > deadline)
            return false;
        while (!done() && loop->Pending())
            loop->Dispatch();
        if (!done())
            wxTheApp->ProcessPendingEvents();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Sets done once window has painted a frame (its own paint handler has drawn and shown it) for which ready
// answers true. The handler, bound last and so run first, hands a copy of the event to the window's own
// handler and then checks, all within the one paint.
void BindFirstFrame(wxWindow* window, bool& done, std::function<bool()> ready)
{
    auto inside = std::make_shared<bool>(false);
    window->Bind(wxEVT_PAINT,
                 [window, inside, &done, ready](wxPaintEvent& event)
                 {
                     if (*inside)
                     {
                         event.Skip();
                         return;
                     }
                     *inside = true;
                     wxPaintEvent copy(event);
                     window->GetEventHandler()->ProcessEvent(copy);
                     *inside = false;
                     if (ready())
                         done = true;
                 });
}

// The program as the user starts it, with message boxes recorded instead of shown.
class CProgram
{
public:
    CProgram() : m_previous(wxApp::GetInstance()), m_reporterGuard(&m_reporter)
    {
        m_app = std::make_unique<CTessorelApp>();
        m_started = m_app->StartUp({});
        if (m_started)
            m_app->GetMainFrame()->SetSize(1200, 900);
    }
    ~CProgram()
    {
        m_app->ShutDown();
        Pump([]() { return !wxTheApp->Pending(); });
        m_app.reset();
        wxApp::SetInstance(m_previous);
    }

    bool IsStarted() const { return m_started; }
    CTessorelApp& App() { return *m_app; }

    void SendCommand(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_app->GetMainFrame());
        m_app->GetMainFrame()->ProcessWindowEvent(event);
    }

private:
    wxAppConsole* m_previous;
    Platform::CRecordingReporter m_reporter;
    Platform::CScopedReporter m_reporterGuard;
    std::unique_ptr<CTessorelApp> m_app;
    bool m_started = false;
};

// Load into A: the project is open with its model selected and pane A empty, then the clock runs from the
// command to the first frame pane A draws with the loaded mesh. Between runs pane C's morph, which follows
// that frame, ends and the model leaves the pane (untimed), as closing the project would.
void BM_LoadIntoAToFirstFrame(benchmark::State& state)
{
    CFixture& f = Fixture();
    CProgram program;
    wxDocument* document =
        program.IsStarted()
            ? program.App().GetDocManager()->CreateDocument(wxString::FromUTF8(f.projectPath), wxDOC_SILENT)
            : nullptr;
    auto* view = document ? dynamic_cast<CRegistrationView*>(document->GetFirstView()) : nullptr;
    if (view == nullptr)
    {
        state.SkipWithError("the project did not open");
        return;
    }
    CMeshDataRegistrationWindow* pane = view->GetPaneA();
    Pump([pane]() { return pane->IsShownOnScreen(); });
    Pump([]() { return !wxTheApp->Pending(); });
    CDatabaseTreeView& tree = *view->GetTreeView();
    bool drawn = false;
    BindFirstFrame(pane, drawn,
                   [pane]()
                   {
                       return !pane->IsLoading() && pane->GetMeshData() != nullptr &&
                              pane->GetMeshData()->GetMesh().GetTriangleCount() > 0;
                   });
    for (auto _ : state)
    {
        state.PauseTiming();
        // Pane C's morph of the last load follows its frame; it ends before the next load.
        Pump([view]() { return !view->IsMorphRequested(); });
        tree.UnloadItemFromPanes(f.model);
        Pump([]() { return !wxTheApp->Pending(); });
        tree.SelectOnly(tree.FindTreeItem(f.model));
        drawn = false;
        state.ResumeTiming();
        program.SendCommand(TreeCommandRules::kLoadIntoA);
        if (!Pump([&drawn]() { return drawn; }))
        {
            state.SkipWithError("pane A drew no frame of the model");
            break;
        }
    }
    Pump([view]() { return !view->IsMorphRequested(); });
    program.App().GetDocManager()->CloseDocuments(true);
    Pump([]() { return !wxTheApp->Pending(); });
}

// File Open of the PLY file as a mesh document, to the first frame its view draws.
void BM_OpenMeshDocumentToFirstFrame(benchmark::State& state)
{
    CFixture& f = Fixture();
    CProgram program;
    if (!program.IsStarted())
    {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state)
    {
        wxDocument* document =
            program.App().GetDocManager()->CreateDocument(wxString::FromUTF8(f.plyPath), wxDOC_SILENT);
        auto* view = document ? dynamic_cast<CPlyView*>(document->GetFirstView()) : nullptr;
        if (view == nullptr)
        {
            state.SkipWithError("the mesh document did not open");
            break;
        }
        bool drawn = false;
        BindFirstFrame(view->GetViewWindow(), drawn, []() { return true; });
        view->GetViewWindow()->Refresh(false);
        if (!Pump([&drawn]() { return drawn; }))
        {
            state.SkipWithError("the mesh view drew no frame");
            break;
        }
        state.PauseTiming();
        program.App().GetDocManager()->CloseDocuments(true);
        Pump([]() { return !wxTheApp->Pending(); });
        state.ResumeTiming();
    }
}

// ---- The parts ----

// What Load into A does on its worker.
void BM_PartLoadOnWorker(benchmark::State& state)
{
    CFixture& f = Fixture();
    for (auto _ : state)
    {
        CMeshBlend::CMeshData target;
        const CLoadResult result = LoadIntoMeshData(f.database, f.model, target, CProgressManager());
        if (!result.loaded)
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(target.GetMesh().GetVertexCount());
    }
}

// What Load into A does on its worker before the pane can show the specimen: the load without the search
// over the full mesh, and the copy of the mesh's positions and triangles that search is then built over
// (alongside the pane's first frame).
void BM_PartLoadBeforeHandOff(benchmark::State& state)
{
    CFixture& f = Fixture();
    for (auto _ : state)
    {
        CMeshBlend::CMeshData target;
        const CLoadResult result = LoadIntoMeshData(f.database, f.model, target, CProgressManager(), false);
        if (!result.loaded)
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(CDeferredMeshSearch::Copy(target.GetMesh()));
    }
}

// What the mesh document's read does on its worker: file read, PLY parse, principal frame.
void BM_PartMeshDocumentRead(benchmark::State& state)
{
    CFixture& f = Fixture();
    for (auto _ : state)
    {
        Toolbox::CFile file;
        file.Open(f.plyPath, Toolbox::CGenericFile::kAccessRead);
        CMesh mesh(CPlyDocument::kMeshUpdateMask);
        std::string error;
        if (!CPlyFile::ReadMesh(file, mesh, true, CProgressManager(), error))
            state.SkipWithError(error.c_str());
        Toolbox::CPoint<float> centre;
        Toolbox::CVector<float> axes[3];
        std::array<float, 6> extents{};
        std::vector<Toolbox::CPoint<float>> points(static_cast<std::size_t>(mesh.GetVertexCount()));
        for (int i = 0; i < mesh.GetVertexCount(); ++i)
            points[static_cast<std::size_t>(i)] = mesh.GetVertex(i);
        ComputePrincipalAxes(points, centre, axes[0], axes[1], axes[2], extents);
        benchmark::DoNotOptimize(extents);
    }
}

// The fixture's specimen mesh, parsed from its project payload.
void ReadFixtureMesh(CMesh& mesh)
{
    CFixture& f = Fixture();
    Toolbox::CMemoryFile payload;
    f.database.GetFileData(f.model, payload);
    std::string error;
    CPlyFile::ReadMesh(payload, mesh, false, CProgressManager(), error);
}

void BM_PartPayload(benchmark::State& state)
{
    CFixture& f = Fixture();
    for (auto _ : state)
    {
        Toolbox::CMemoryFile payload;
        f.database.GetFileData(f.model, payload);
        benchmark::DoNotOptimize(payload.GetSize());
    }
}

// The PLY parse into a specimen's mesh, with its update (bounds, normals, render buffers).
void BM_PartParseSpecimenMesh(benchmark::State& state)
{
    CFixture& f = Fixture();
    Toolbox::CMemoryFile payload;
    f.database.GetFileData(f.model, payload);
    for (auto _ : state)
    {
        payload.Seek(0, Toolbox::CGenericFile::kSeekSet);
        CMeshBlend::CMeshData specimen;
        std::string error;
        CPlyFile::ReadMesh(payload, specimen.GetMesh(), false, CProgressManager(), error);
        benchmark::DoNotOptimize(specimen.GetMesh().GetVertexCount());
    }
}

void BM_PartSearch(benchmark::State& state)
{
    CMesh mesh;
    ReadFixtureMesh(mesh);
    for (auto _ : state)
    {
        CMeshSearch search;
        search.Build(mesh);
        benchmark::DoNotOptimize(search.GetMesh());
    }
}

// The curvature the first curvature colouring of the specimen computes (no longer part of the load).
void BM_PartFirstCurvature(benchmark::State& state)
{
    CMeshBlend::CMeshData specimen;
    ReadFixtureMesh(specimen.GetMesh());
    for (auto _ : state)
    {
        specimen.GetMesh().SetUpdateFlags(CMesh::kUpdateCurvature);
        benchmark::DoNotOptimize(specimen.GetMesh().EnsureCurvature());
    }
}

// Pane C's surfaces after a load into A alone (FillMorphMeshes into emptied meshes, as the morph that
// follows the load's frame builds them): A's mesh is the red and the combined surface.
void BM_PartPaneCSurfaces(benchmark::State& state)
{
    CMeshBlend::CMeshData specimen;
    ReadFixtureMesh(specimen.GetMesh());
    const CMesh none;
    CMesh red;
    CMesh blue;
    CMesh combined;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (CMesh* mesh : {&red, &blue, &combined})
            mesh->Clear();
        state.ResumeTiming();
        FillMorphMeshes(specimen.GetMesh(), none, CSimplePointSet(), CSimplePointSet(), red, blue, combined);
        benchmark::DoNotOptimize(combined.GetTriangleCount());
    }
}

// What stays on the user-interface thread of pane C's morph after a load into A alone, now that the morph
// runs on a worker: the copies of both specimens the worker reads (B empty).
void BM_PartPaneCMorphCopies(benchmark::State& state)
{
    CMeshBlend::CMeshData specimen;
    ReadFixtureMesh(specimen.GetMesh());
    specimen.GetMesh().Update(CProgressManager());
    const CMesh none;
    for (auto _ : state)
    {
        std::optional<CMorphJob::CSpecimen> a = CMorphJob::Snapshot(specimen.GetMesh());
        std::optional<CMorphJob::CSpecimen> b = CMorphJob::Snapshot(none);
        benchmark::DoNotOptimize(a->corners.data());
        benchmark::DoNotOptimize(b->corners.data());
    }
}

BENCHMARK(BM_LoadIntoAToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenMeshDocumentToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartLoadOnWorker)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartLoadBeforeHandOff)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartMeshDocumentRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartPayload)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartParseSpecimenMesh)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartSearch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartFirstCurvature)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartPaneCSurfaces)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PartPaneCMorphCopies)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The program keeps freed memory for its next loads (Platform::KeepFreedMemory at start-up, in OnInit,
// which the benchmark's program does not run); the benchmark runs under the same setting.
int main(int argc, char** argv)
{
    Platform::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    Fixture();
    setenv("XDG_CONFIG_HOME", Fixture().folder.c_str(), 1); // the program's settings stay in the folder
    return Bench::RunBenchmarksInWxApp(argv[0], Platform::InstallWxPlatform, Platform::UninstallWxPlatform);
}
