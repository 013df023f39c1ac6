// Turning a mesh of 4 million triangles in an 800 x 600 OpenGL window, frames of three paths alternating in
// the same run, opaque (colour set) and transparent (the depth-sorted batch, sorted anew each frame):
// drawn from the mesh's client memory (every frame hands the whole mesh to OpenGL), drawn from buffer
// objects kept on the graphics card (CMeshBufferCache; the program's path at rest), and drawn as the
// program draws while the view moves: the coarse level of detail (CMeshDetailLevels) from buffer objects.
// Each frame turns the mesh by 3 degrees, draws it, waits for the drawing (glFinish) and shows it
// (SwapBuffers); untimed frames first make the render buffers, upload them and wait for the level's build.
// BM_BuildLevel times that build (on its worker) and gives the level's triangle count. BM_FramePixels draws
// one frame from client memory and from the buffers and reports the largest channel difference and the
// number of differing pixels. Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24"
// build/bench/MeshTurnBench

#include "bench/RunInWxApp.h"
#include "platform/KeepFreedMemory.h"
#include "toolbox/CMesh.h"
#include "toolbox/gl/CMeshBufferCache.h"
#include "toolbox/gl/CMeshDetailLevels.h"
#include "toolbox/gl/InstallMeshRenderer.h"
#include "toolbox/gl/SetMaterial.h"

#include <benchmark/benchmark.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/evtloop.h>
#include <wx/glcanvas.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr int kGridSide = 1415; // 1415 x 1415 vertices: 4,001,620 triangles
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kDegreesPerFrame = 3.0f;

// A wavy grid over [-1, 1]^2 with a colour ramp, updated (normals, render buffers).
CMesh& Mesh()
{
    static CMesh mesh = []
    {
        CMesh grid(CMesh::kUpdateVertexNormals);
        std::vector<Toolbox::CPoint<float>> vertices;
        CMesh::ColorSet colors;
        vertices.reserve(static_cast<std::size_t>(kGridSide) * kGridSide);
        colors.reserve(vertices.capacity());
        for (int j = 0; j < kGridSide; ++j)
            for (int i = 0; i < kGridSide; ++i)
            {
                const float x = -1.0f + 2.0f * static_cast<float>(i) / (kGridSide - 1);
                const float y = -1.0f + 2.0f * static_cast<float>(j) / (kGridSide - 1);
                vertices.emplace_back(x, y, 0.15f * std::sin(6.0f * x) * std::cos(5.0f * y));
                colors.push_back({static_cast<std::uint8_t>(127.5f * (1 + x)), 90,
                                  static_cast<std::uint8_t>(127.5f * (1 - y))});
            }
        std::vector<std::array<int, 3>> triangles;
        triangles.reserve(2 * static_cast<std::size_t>(kGridSide - 1) * (kGridSide - 1));
        for (int j = 0; j + 1 < kGridSide; ++j)
            for (int i = 0; i + 1 < kGridSide; ++i)
            {
                const int a = j * kGridSide + i;
                triangles.push_back({a, a + 1, a + kGridSide + 1});
                triangles.push_back({a, a + kGridSide + 1, a + kGridSide});
            }
        grid.AssignGeometry(std::move(vertices), std::move(colors), triangles);
        grid.SetAlpha(0.6f);
        grid.Update(CProgressManager());
        return grid;
    }();
    return mesh;
}

void Pump(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (std::chrono::steady_clock::now() < end)
    {
        while (loop->Pending())
            loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A shown window with a GL canvas and its context.
class CWindow
{
public:
    CWindow()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "turn", wxDefaultPosition, wxDefaultSize);
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        m_canvas = new wxGLCanvas(m_frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight));
        m_frame->SetClientSize(kWidth, kHeight);
        m_frame->Show();
        wxGLContextAttrs contextAttributes;
        contextAttributes.PlatformDefaults().CompatibilityProfile().EndList();
        m_context = std::make_unique<wxGLContext>(m_canvas, nullptr, &contextAttributes);
        Pump(300);
        m_ok = m_context->IsOK() && m_canvas->SetCurrent(*m_context);
        InstallMeshRenderer();
    }
    ~CWindow()
    {
        if (m_ok && m_canvas->SetCurrent(*m_context))
            m_buffers.Free();
        m_context.reset();
        m_frame->Destroy();
        Pump(20);
    }

    bool IsOk() const { return m_ok; }

    // Draws the mesh turned by angle degrees about y, from buffer objects or from client memory, and
    // shows it; moving (with buffers) draws the coarse level once it is ready.
    void Frame(float angle, bool buffers, bool transparent, bool moving = false, CMesh* mesh = nullptr)
    {
        m_canvas->SetCurrent(*m_context);
        if (buffers)
            m_buffers.Activate();
        else
            CMeshBufferCache::Deactivate();
        m_buffers.SetMoving(moving);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, static_cast<double>(kWidth) / kHeight, 0.1, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat light[4] = {-7, 7, 25, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        gluLookAt(0, 0, 3.0, 0, 0, 0, 0, 1, 0);
        glRotatef(angle, 0, 1, 0);
        glRotatef(-50.0f, 1, 0, 0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        SetMaterial(0.75f, 0.6f, 0.2f, 1.0f, 0.2f, 50.0f);
        (mesh != nullptr ? *mesh : Mesh()).Render({}, transparent, true, false, 0, 0);
        glFinish();
    }

    void Show() { m_canvas->SwapBuffers(); }

    std::vector<std::uint8_t> ReadBack() const
    {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    wxFrame* m_frame = nullptr;
    wxGLCanvas* m_canvas = nullptr;
    std::unique_ptr<wxGLContext> m_context;
    CMeshBufferCache m_buffers;
    bool m_ok = false;
};

// The frame paths of BM_Turn.
enum class Path
{
    client,  // whole mesh from client memory
    buffers, // whole mesh from buffer objects: the program's frame at rest
    coarse   // coarse level from buffer objects: the program's frame while the view moves
};
constexpr std::array<Path, 3> kPaths = {Path::client, Path::buffers, Path::coarse};

void DrawPath(CWindow& window, float angle, Path path, bool transparent)
{
    window.Frame(angle, path != Path::client, transparent, path == Path::coarse);
    window.Show();
}

// Argument: 1 transparent / 0 opaque. Each iteration draws one frame of each path, each turned 3 degrees
// further, so that all paths see the same load on a shared machine; the counters give the frames per
// second of each, the buffers' gain over client memory and the coarse level's over the full mesh drawn
// from the buffers (today's frame while turning).
void BM_Turn(benchmark::State& state)
{
    const bool transparent = state.range(0) != 0;
    Mesh();
    CWindow window;
    if (!window.IsOk())
    {
        state.SkipWithError("no GL context");
        return;
    }
    float angle = 0.0f;
    for (const Path path : kPaths)
        DrawPath(window, angle, path, transparent);
    CMeshDetailLevels::WaitForBuilds(std::chrono::minutes(5));
    DrawPath(window, angle, Path::coarse, transparent); // the copy step
    if (!CMeshDetailLevels::WaitForBuilds(std::chrono::minutes(5)))
    {
        state.SkipWithError("the level of detail was not built");
        return;
    }
    DrawPath(window, angle, Path::coarse, transparent); // uploads the level
    std::array<double, 3> seconds = {0.0, 0.0, 0.0};
    int rounds = 0;
    for (auto _ : state)
    {
        for (const Path path : kPaths)
        {
            angle += kDegreesPerFrame;
            const auto start = std::chrono::steady_clock::now();
            DrawPath(window, angle, path, transparent);
            seconds[static_cast<std::size_t>(path)] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        ++rounds;
    }
    state.counters["client_fps"] = rounds / seconds[0];
    state.counters["buffers_fps"] = rounds / seconds[1];
    state.counters["coarse_fps"] = rounds / seconds[2];
    state.counters["buffers_speedup"] = seconds[0] / seconds[1];
    state.counters["coarse_speedup"] = seconds[1] / seconds[2];
}

// The level's build as the program runs it: a request from a frame (the worker allocates), the copy step
// at the next request, decimation and update on the worker. The counters give the time each request
// takes on the calling thread. A copy of the mesh is a new mesh to the levels, so every iteration builds
// anew.
void BM_BuildLevel(benchmark::State& state)
{
    CMesh mesh = Mesh();
    mesh.Update(CProgressManager());
    double triangles = 0;
    for (auto _ : state)
    {
        CMesh copy = mesh;
        copy.Update(CProgressManager());
        auto start = std::chrono::steady_clock::now();
        CMeshDetailLevels::Find(copy);
        const double request =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        CMeshDetailLevels::WaitForBuilds(std::chrono::minutes(5));
        start = std::chrono::steady_clock::now();
        CMeshDetailLevels::Find(copy);
        const double copying =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        CMeshDetailLevels::WaitForBuilds(std::chrono::minutes(5));
        const std::shared_ptr<CMesh> level = CMeshDetailLevels::Find(copy);
        triangles = level ? level->GetTriangleCount() : 0;
        state.counters["request_ms"] = request * 1000.0;
        state.counters["copy_step_ms"] = copying * 1000.0;
    }
    state.counters["level_triangles"] = triangles;
}

void BM_FramePixels(benchmark::State& state)
{
    const bool transparent = state.range(0) != 0;
    CWindow window;
    if (!window.IsOk())
    {
        state.SkipWithError("no GL context");
        return;
    }
    int largest = 0;
    int differing = 0;
    for (auto _ : state)
    {
        window.Frame(20.0f, false, transparent);
        const std::vector<std::uint8_t> client = window.ReadBack();
        window.Frame(20.0f, true, transparent);
        const std::vector<std::uint8_t> buffers = window.ReadBack();
        for (std::size_t p = 0; p < client.size(); p += 3)
        {
            int here = 0;
            for (std::size_t k = p; k < p + 3; ++k)
                here = std::max(here, std::abs(client[k] - buffers[k]));
            largest = std::max(largest, here);
            differing += here > 0 ? 1 : 0;
        }
    }
    state.counters["largest_channel_difference"] = largest;
    state.counters["differing_pixels"] = differing;
}

BENCHMARK(BM_Turn)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("transparent")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->UseRealTime();
// Argument: the level's target size. Frames per second of the coarse level alone, opaque and transparent
// frames alternating, for choosing the target: each level is built from its own copy of the mesh.
void BM_CoarseSize(benchmark::State& state)
{
    const CMeshDetailLevels::CSizes sizes = CMeshDetailLevels::GetSizes();
    CMeshDetailLevels::SetSizes({sizes.minTriangles, static_cast<int>(state.range(0))});
    CMesh mesh = Mesh();
    mesh.Update(CProgressManager());
    CWindow window;
    if (!window.IsOk())
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (int step = 0; step < 2; ++step)
    {
        window.Frame(0.0f, true, false, true, &mesh); // asks for the level, then takes its copy
        CMeshDetailLevels::WaitForBuilds(std::chrono::minutes(5));
    }
    const std::shared_ptr<CMesh> level = CMeshDetailLevels::Find(mesh);
    float angle = 0.0f;
    std::array<double, 2> seconds = {0.0, 0.0};
    int rounds = 0;
    for (const bool transparent : {false, true})
        window.Frame(angle, true, transparent, true, &mesh);
    for (auto _ : state)
    {
        for (const bool transparent : {false, true})
        {
            angle += kDegreesPerFrame;
            const auto start = std::chrono::steady_clock::now();
            window.Frame(angle, true, transparent, true, &mesh);
            window.Show();
            seconds[transparent ? 1 : 0] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        ++rounds;
    }
    state.counters["level_triangles"] = level ? level->GetTriangleCount() : 0;
    state.counters["opaque_fps"] = rounds / seconds[0];
    state.counters["transparent_fps"] = rounds / seconds[1];
    CMeshDetailLevels::SetSizes(sizes);
}

BENCHMARK(BM_CoarseSize)
    ->Arg(100'000)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BuildLevel)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FramePixels)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("transparent")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As the program does at start-up: the driver's per-frame buffers are not faulted in anew each frame.
    Platform::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    return Bench::RunBenchmarksInWxApp(argv[0]);
}
