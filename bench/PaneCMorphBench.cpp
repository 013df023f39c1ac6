// Pane C with two meshes of about 1,000,000 triangles each, in one GL context under Xvfb, one run:
// (a) a frame of pane C drawing a preview mesh loader morphing the pair at blend 0.5, with the morph
//     vertex program (GPU) and without it (CPU), against drawing one mesh alone with RenderMesh;
// (b) an A-to-B slider step of the pair with 40 paired landmarks (blend of the fitted end warps and the
//     red, blue and combined meshes) against the step of a pre-computed blob (CMesh::Interpolate of both
//     meshes and the combined mesh merged).
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/PaneCMorphBench

#include "bench/RunInWxApp.h"
#include "editor/CAToBMorph.h"
#include "editor/DisplayFlags.h"
#include "editor/FillMorphMeshes.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "platform/wx/WxPlatform.h"
#include "project/CTreeOnDisk.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/gl/InstallMeshRenderer.h"
#include "toolbox/gl/RenderMesh.h"
#include "trees/gl/CMeshLoader.h"

#include <benchmark/benchmark.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/evtloop.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
// 708 x 708 vertices: 501,264 vertices and 999,698 triangles.
constexpr int kSide = 708;

void Pump(const std::function<bool()>& done)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    for (int i = 0; i < 2000 && !done(); ++i)
    {
        while (loop->Pending())
            loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A gently curved grid over [-1, 1]^2; bulge changes its height.
void FillGrid(CMesh& mesh, float bulge, float shift)
{
    mesh.Allocate(kSide * kSide, 2 * (kSide - 1) * (kSide - 1));
    for (int j = 0; j < kSide; ++j)
    {
        for (int i = 0; i < kSide; ++i)
        {
            const float x = -1.0f + 2.0f * float(i) / float(kSide - 1);
            const float y = -1.0f + 2.0f * float(j) / float(kSide - 1);
            mesh.GetVertex(j * kSide + i) = {x + shift, y, bulge * (0.5f - 0.25f * (x * x + y * y))};
        }
    }
    int t = 0;
    for (int j = 0; j + 1 < kSide; ++j)
    {
        for (int i = 0; i + 1 < kSide; ++i)
        {
            const int k = j * kSide + i;
            for (const auto& corners : {std::array<int, 3>{k, k + 1, k + kSide + 1},
                                        std::array<int, 3>{k, k + kSide + 1, k + kSide}})
            {
                for (int c = 0; c < 3; ++c)
                    mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(corners[static_cast<std::size_t>(c)]));
                ++t;
            }
        }
    }
}

// The shared scene: pane C in a shown frame, a preview loader on the pair, and the pair itself.
struct CScene
{
    CScene()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Pane C");
        pane = new CPointSetRegistrationWindow(frame, 1002, "Primary");
        frame->SetClientSize(512, 512);
        frame->Show();
        Pump([this] { return pane->IsShownOnScreen(); });
        pane->SetBounds({-1.2f, 1.2f, -1.2f, 1.2f, -0.5f, 0.5f});
        pane->SetDisplayFlags(DisplayFlags::kSurface);
        FillGrid(meshA, 1.0f, 0.0f);
        FillGrid(meshB, -0.6f, 0.1f);
        meshA.Update(CProgressManager());
        meshB.Update(CProgressManager());
        FillGrid(*loader.GetMesh(), 1.0f, 0.0f);
        loader.SetTargetMesh(meshB);
        loader.SetBlend(0.5f);
        storage = CMeshBlend::CTreeOnDisk::Create("./", "bench.tree");
        pane->BindTreeLoader(nullptr, storage.get(), &loader);
    }
    ~CScene()
    {
        pane->BindTreeLoader(nullptr, nullptr, nullptr);
        frame->Destroy();
        Pump([] { return false; });
    }

    // One frame of pane C, finished on the GPU.
    void DrawPaneFrame()
    {
        const wxSize size = pane->GetClientSize();
        pane->LockContext();
        pane->GetContext().MakeCurrent();
        pane->GetContext().SetViewport(size.GetWidth(), size.GetHeight());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pane->Render();
        glFinish();
        pane->GetContext().ReleaseCurrent();
        pane->UnlockContext();
    }

    // The same clear and camera, one mesh drawn alone with RenderMesh.
    void DrawMeshAlone()
    {
        const wxSize size = pane->GetClientSize();
        pane->LockContext();
        pane->GetContext().MakeCurrent();
        pane->GetContext().SetViewport(size.GetWidth(), size.GetHeight());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        RenderMesh(meshA, {}, false, false, false, 0);
        glFinish();
        pane->GetContext().ReleaseCurrent();
        pane->UnlockContext();
    }

    void SetProgram(bool on)
    {
        pane->LockContext();
        pane->GetContext().MakeCurrent();
        if (on)
            pane->GetContext().SetupCg();
        else
            pane->GetContext().DestroyCg();
        pane->GetContext().ReleaseCurrent();
        pane->UnlockContext();
    }

    wxFrame* frame = nullptr;
    CPointSetRegistrationWindow* pane = nullptr;
    CMesh meshA;
    CMesh meshB;
    CMeshLoader loader;
    std::unique_ptr<CMeshBlend::CTreeOnDisk> storage;
};

CScene& Scene()
{
    static CScene* scene = new CScene;
    return *scene;
}

void BM_RenderMeshAlone(benchmark::State& state)
{
    CScene& scene = Scene();
    scene.DrawMeshAlone();
    for (auto _ : state)
        scene.DrawMeshAlone();
}

void BM_PaneCLoaderFrameGpu(benchmark::State& state)
{
    CScene& scene = Scene();
    scene.SetProgram(true);
    if (!scene.pane->GetContext().GetMorphProgram().IsValid())
        state.SkipWithError("the morph program did not compile");
    scene.DrawPaneFrame();
    for (auto _ : state)
        scene.DrawPaneFrame();
}

void BM_PaneCLoaderFrameCpu(benchmark::State& state)
{
    CScene& scene = Scene();
    scene.SetProgram(false);
    scene.DrawPaneFrame();
    for (auto _ : state)
        scene.DrawPaneFrame();
    scene.SetProgram(true);
}

// 40 landmarks spread over the grid, and B's counterparts.
void PickLandmarks(const CMesh& a, const CMesh& b, CSimplePointSet& landmarksA, CSimplePointSet& landmarksB)
{
    for (int k = 0; k < 40; ++k)
    {
        const int i = 20 + (k % 8) * 95;
        const int j = 20 + (k / 8) * 160;
        const int v = std::min(j, kSide - 1) * kSide + std::min(i, kSide - 1);
        landmarksA.AddPoint(a.GetVertex(v), false, 0);
        landmarksB.AddPoint(b.GetVertex(v), false, 0);
    }
}

void BM_AToBSliderStep(benchmark::State& state)
{
    CScene& scene = Scene();
    CSimplePointSet landmarksA;
    CSimplePointSet landmarksB;
    PickLandmarks(scene.meshA, scene.meshB, landmarksA, landmarksB);
    CAToBMorph morph;
    const CMeshPointSet verticesA(scene.meshA);
    const CMeshPointSet verticesB(scene.meshB);
    morph.Align(verticesA, verticesB, landmarksA, landmarksB, {}, {});
    CSimplePointSet pointsA;
    CSimplePointSet pointsB;
    CMesh red;
    CMesh blue;
    CMesh combined;
    // The first position fits the end warps; the steps after it are what the slider repeats.
    morph.Warp(0.0f, false, pointsA, pointsB);
    FillMorphMeshes(scene.meshA, scene.meshB, pointsA, pointsB, red, blue, combined);
    int step = 0;
    for (auto _ : state)
    {
        const float t = float(++step % 100) / 100.0f;
        morph.Warp(t, false, pointsA, pointsB);
        FillMorphMeshes(scene.meshA, scene.meshB, pointsA, pointsB, red, blue, combined);
    }
}

void BM_AToBFirstStepWithFits(benchmark::State& state)
{
    CScene& scene = Scene();
    CSimplePointSet landmarksA;
    CSimplePointSet landmarksB;
    PickLandmarks(scene.meshA, scene.meshB, landmarksA, landmarksB);
    const CMeshPointSet verticesA(scene.meshA);
    const CMeshPointSet verticesB(scene.meshB);
    CSimplePointSet pointsA;
    CSimplePointSet pointsB;
    for (auto _ : state)
    {
        CAToBMorph morph;
        morph.Align(verticesA, verticesB, landmarksA, landmarksB, {}, {});
        morph.Warp(0.3f, false, pointsA, pointsB);
    }
}

void BM_BlobSliderStep(benchmark::State& state)
{
    CScene& scene = Scene();
    CMesh red;
    CMesh blue;
    int step = 0;
    for (auto _ : state)
    {
        const float t = float(++step % 100) / 100.0f;
        red.Interpolate(t, scene.meshA, scene.meshB);
        blue.Interpolate(t, scene.meshB, scene.meshA);
    }
}

void BM_PaneCFrameWithoutTree(benchmark::State& state)
{
    CScene& scene = Scene();
    scene.pane->BindTreeLoader(nullptr, nullptr, nullptr);
    for (auto _ : state)
        scene.DrawPaneFrame();
    scene.pane->BindTreeLoader(nullptr, scene.storage.get(), &scene.loader);
}

BENCHMARK(BM_PaneCFrameWithoutTree)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RenderMeshAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PaneCLoaderFrameGpu)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PaneCLoaderFrameCpu)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BlobSliderStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AToBSliderStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AToBFirstStepWithFits)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    return Bench::RunBenchmarksInWxApp(
        argv[0],
        []
        {
            Platform::InstallWxPlatform();
            InstallMeshRenderer();
        },
        []
        {
            delete &Scene();
            Platform::UninstallWxPlatform();
        });
}
