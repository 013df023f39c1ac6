#pragma once

#include "views/COpenGLView.h"
#include "views/CPlyDocument.h"
#include "views/CTextureFont.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>

class CMesh;
class CProgressManager;
class CViewTaskProgress;
class wxKeyEvent;

// The view of the mesh document: the mesh in an OpenGL view with the "Mesh" rendering option (surface,
// wire, principal axes, landmark points with labels, transparency, colours, curvature and patch colourings),
// decimation to half the triangle count on a worker thread, and the arrow keys choosing the patch set.
//
// Decimation reads a copy of the document's mesh on the worker; the result is posted to the UI thread and
// only there replaces the document's mesh, so it never changes under a draw.
//
// Curvature and patches are computed when a colouring that shows them is first drawn: a worker computes
// them into the document's mesh with progress in the view's strip, and Cancel stops it (the colouring is
// then switched off). Until they are done the mesh is drawn without that colouring, so draws never read
// what the worker writes, and decimation waits for the worker.
class CPlyView : public OpenGL::COpenGLView
{
public:
    // Commands of the view.
    static constexpr int kDecimateId = 2072;
    static constexpr int kDistanceFieldId = 2073;
    // View > Landmarks sizes, "Biggest" to "Smallest": the landmark points' boxes and labels.
    static constexpr int kLandmarkSizeFirstId = 2153;
    static constexpr int kLandmarkSizeLastId = 2157;

    // Values of the "Mesh" option's items.
    static constexpr int kWire = 1;
    static constexpr int kPca = 2;
    static constexpr int kSurface = 3;
    static constexpr int kLandmarks = 4;
    static constexpr int kTransparent = 6;
    static constexpr int kColor = 7;
    static constexpr int kCurvatureColoring = 8;
    static constexpr int kPatchColoring = 9;
    static constexpr int kSuggestiveContours = 10;

    CPlyView();
    // Stops and waits for a decimation still running.
    ~CPlyView() override;

    // The OpenGL view's creation, then the arrow keys of the canvas are handled here.
    bool OnCreate(wxDocument* document, long flags) override;
    // The base's closing, then a running decimation is stopped and waited for; its result is dropped.
    bool OnClose(bool deleteWindow) override;
    // After a mesh was read (CPlyDocument::GetMeshLoadedHint) the context reframes the new extent; every
    // update repaints.
    void OnUpdate(wxView* sender, wxObject* hint) override;
    // Activation shows the mesh commands in the menu bar; deactivation removes them again. (The main frame
    // rebuilds the View menu's rendering options when the active view changes.)
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;
    // The OpenGL view's options, then the "Mesh" option (drawn by RenderMesh); bounding box and axes are
    // switched off.
    void RegisterRenderOptions() override;

    // Draws the mesh with the checked values of the "Mesh" option (the k* constants). Needs the view's
    // context current.
    void RenderMesh(const std::set<int>& values);

    // Starts decimating the document's mesh towards half its triangle count on a worker, which first makes
    // its working copy and at the end prepares the result for drawing, with progress and the phase in the
    // view's strip from the start; Cancel stops it and the document keeps its mesh. The status field then
    // says what was done ("Decimated from 4,500,000 to 2,250,000 triangles.") or that it was cancelled.
    // Returns false when one is running already or there is no document.
    bool StartDecimation();
    // True from StartDecimation until the result has replaced the document's mesh.
    bool IsDecimating() const { return m_decimating; }

    // Starts the higher-order distance field of a copy of the document's mesh on a worker, with progress in
    // the view's strip, writing the scalar field to path; at the end the range of values and the path are
    // shown. Cancel stops it before anything is written. Returns false when one is running already or there
    // is no document. The command asks for the path first.
    bool StartDistanceField(const std::string& path);
    // True from StartDistanceField until its result was handled on the UI thread.
    bool IsComputingDistanceField() const { return m_distanceFieldBusy; }
    // Starts computing what the checked colourings need and the document lacks (patches for "Patch
    // coloring", curvature for "Curvature coloring") on a worker. Returns false when nothing is missing, a
    // worker runs already, the mesh is being decimated or there is no document.
    bool StartMeshAnalysis();
    // True from StartMeshAnalysis until its result is handed back on the UI thread.
    bool IsAnalysing() const { return m_analysing; }

    // Moves the patch set shown by "Patch coloring" by step, kept within 1..3; repaints when it changed.
    void ChangePatchSet(int step);
    int GetPatchSet() const { return m_patchSet; }
    // Index of the "Mesh" option in the rendering options; -1 before registration.
    int GetMeshOptionIndex() const { return m_meshOption; }

    CPlyDocument* GetPlyDocument() const;

private:
    // The worker's end, on the UI thread: the result (with its principal axes) replaces the document's
    // mesh; null leaves the document as it was, cancelled (before >= 0) or failed (before < 0). The status
    // field says which.
    void OnDecimationDone(const std::shared_ptr<CMesh>& result, const CPlyDocument::CPrincipalAxes& axes,
                          int before);
    // Makes the phase texts a worker reports through progress (set up by CViewTaskProgress::Start with
    // relay) show in the view's status field. The answer must outlive every copy of progress in use.
    std::shared_ptr<void> RelayPhaseTexts(const std::shared_ptr<CViewTaskProgress>& relay,
                                          CProgressManager& progress);
    // Joins the worker; with stop set, asks it to end at its next progress step first.
    void FinishDecimationThread(bool stop);
    // The distance-field worker's end, on the UI thread: joins it and shows the range with the file
    // written, or the failure; nothing when it was stopped.
    void OnDistanceFieldDone(bool cancelled, const std::string& message, const std::string& error);
    // Joins the distance-field worker; with stop set, asks it to end at its next progress step first.
    void FinishDistanceFieldThread(bool stop);
    // The end of analysis worker number run, on the UI thread: marks what was computed; a cancelled
    // colouring is switched off. Ignored for a worker that was stopped and joined already.
    void OnAnalysisDone(int run, bool curvature, bool patches, bool cancelled);
    // Joins the analysis worker; with stop set, asks it to end at its next progress step first.
    void FinishAnalysisThread(bool stop);
    // Whether the "Mesh" option asks for curvature or patch colouring now.
    bool WantsColoring(int value) const;
    void DrawPrincipalAxes() const;
    void DrawLandmarks(bool boxes, bool labels, bool wire);
    void ShowMeshMenu(bool show);

    void OnKeyDown(wxKeyEvent& event);
    void OnDecimate(wxCommandEvent& event);
    void OnUpdateDecimate(wxUpdateUIEvent& event);
    void OnDistanceField(wxCommandEvent& event);
    void OnUpdateDistanceField(wxUpdateUIEvent& event);
    void OnLandmarkSize(wxCommandEvent& event);
    void OnUpdateLandmarkSize(wxUpdateUIEvent& event);

    int m_meshOption = -1;
    bool m_distanceFieldBusy = false;
    // Loaded at the first label drawn: reading the font takes long enough to delay opening a window.
    std::unique_ptr<CTextureFont> m_labelFont;
    int m_patchSet = 1;
    int m_landmarkSizeId = kLandmarkSizeFirstId + 2; // "Normal"

    std::thread m_decimationThread;
    bool m_decimating = false;
    // Shared with the worker: set to make it stop at its next progress step.
    std::shared_ptr<std::atomic<bool>> m_stopDecimation;
    std::thread m_distanceFieldThread;
    std::shared_ptr<std::atomic<bool>> m_stopDistanceField;
    std::thread m_analysisThread;
    bool m_analysing = false;
    int m_analysisRun = 0; // numbers the workers, so that a late result of a stopped one is ignored
    std::shared_ptr<std::atomic<bool>> m_stopAnalysis;
    // Lets the posted result find out that the view is gone.
    std::shared_ptr<CPlyView*> m_alive;

    wxDECLARE_DYNAMIC_CLASS(CPlyView);
    wxDECLARE_EVENT_TABLE();
};
