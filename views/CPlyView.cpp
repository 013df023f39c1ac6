/*
 * Draws a mesh document with its principal axes, landmark boxes and labels, and runs decimation
 * and curvature analysis on worker threads. A menu command or a draw that lacks its colouring data
 * starts a worker; the worker reports through a relay and posts its outcome to the UI thread,
 * where a Done method joins it, updates the document and redraws. The Finish methods are the place
 * where a worker is joined and its running state is cleared, so they also run before the mesh is
 * replaced and when the view closes. Decimation and analysis exclude each other, because one
 * copies the mesh while the other writes into it. Posted closures hold only a weak reference to
 * the view and do nothing once it is gone.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CPlyView.h"

#include "toolbox/CLabelledVector.h"
#include "views/CPlyDocument.h"
#include "views/CViewTaskProgress.h"
#include "views/RenderLabelledVectors.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"
#include "platform/WorkerFailure.h"
#include "toolbox/CMatrix4x4.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshDecimationWrapper.h"
#include "toolbox/GeometryUtilities.h"
#include "toolbox/gl/DrawArrow.h"
#include "toolbox/gl/DrawBox.h"
#include "toolbox/gl/InstallMeshRenderer.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(CPlyView, OpenGL::COpenGLView);

// The landmark sizes share one handler over an id range; the handler tells them apart by the
// event's id.
wxBEGIN_EVENT_TABLE(CPlyView, OpenGL::COpenGLView) EVT_MENU(CPlyView::kDecimateId, CPlyView::OnDecimate)
    EVT_UPDATE_UI(CPlyView::kDecimateId, CPlyView::OnUpdateDecimate)
        EVT_MENU(CPlyView::kDistanceFieldId, CPlyView::OnDistanceField)
            EVT_UPDATE_UI(CPlyView::kDistanceFieldId, CPlyView::OnUpdateDistanceField)
                EVT_MENU_RANGE(CPlyView::kLandmarkSizeFirstId, CPlyView::kLandmarkSizeLastId,
                               CPlyView::OnLandmarkSize)
                    EVT_UPDATE_UI_RANGE(CPlyView::kLandmarkSizeFirstId, CPlyView::kLandmarkSizeLastId,
                                        CPlyView::OnUpdateLandmarkSize) wxEND_EVENT_TABLE()

                        namespace
{

    // The first line is the group title, the others are label, initial state and number. The
    // numbers must agree with the constants RenderMesh and WantsColoring look up in the selected
    // values.
    const char* const kMeshOptionText =
        "Mesh\nSurface|on|3\nWire|off|1\nPCA|on|2\nLandmarks|on|4\nTransparent|off|6\n"
        "Color|on|7\nCurvature coloring|off|8\nPatch coloring|off|9\n"
        "Suggestive Contours|off|10";
    const char* const kMeshMenuTitle = "&Mesh";

    // A count with thousands separators: 4500000 as "4,500,000".
    std::string FormatCount(int count)
    {
        std::string digits = std::to_string(count);
        // Commas go in from the right, so positions further left stay valid: 4500000 has 7 digits,
        // giving positions 4 and 1. The lower bound keeps a comma from landing at the front or
        // right after a minus sign: -123456 gets one at 4 and stops at 1.
        for (int at = static_cast<int>(digits.size()) - 3; at > (count < 0 ? 1 : 0); at -= 3)
            digits.insert(static_cast<std::size_t>(at), ",");
        return digits;
    }

    // The mesh commands appear in the menu bar while a mesh view is the active view.
    void SyncMeshMenu()
    {
        // Looked up at each call, since this runs as a posted call and the frame or the document
        // manager may be gone by then.
        auto* frame = dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        wxMenuBar* menuBar = frame ? frame->GetMenuBar() : nullptr;
        wxDocManager* manager = wxDocManager::GetDocumentManager();
        if (!menuBar || !manager)
            return;
        const bool wanted = dynamic_cast<CPlyView*>(manager->GetCurrentView()) != nullptr;
        // FindMenu ignores the mnemonic mark, so "Mesh" finds the menu inserted as "&Mesh". The
        // position decides between adding, removing and leaving alone, which makes repeated calls
        // harmless.
        const int position = menuBar->FindMenu("Mesh");
        if (!wanted && position != wxNOT_FOUND)
            delete menuBar->Remove(static_cast<size_t>(position));
        // Past this point the menu is wanted and not there yet. Remove above hands ownership of
        // the menu to the caller, hence the delete there.
        if (!wanted || position != wxNOT_FOUND)
            return;
        auto* menu = new wxMenu;
        menu->Append(CPlyDocument::kRemoveMeshColorId, "Remove Mesh Color");
        menu->Append(CPlyDocument::kLandmarkPointsId, "Landmark points...");
        menu->AppendSeparator();
        menu->Append(CPlyView::kDecimateId, "Decimate");
        menu->Append(CPlyView::kDistanceFieldId, "Higher-order distance field");
        // The menu goes directly before Tools, or at the end of the bar when there is no Tools
        // menu. The menu bar owns it from then on.
        const int tools = menuBar->FindMenu("Tools");
        if (tools != wxNOT_FOUND)
            menuBar->Insert(static_cast<size_t>(tools), menu, kMeshMenuTitle);
        else
            menuBar->Append(menu, kMeshMenuTitle);
    }

} // namespace

// m_alive holds this view's address; workers and posted closures take weak references to it.
// Locking one on the UI thread fails once the view is destroyed, so a late result is dropped
// instead of reaching a dead view.
CPlyView::CPlyView() : m_alive(std::make_shared<CPlyView*>(this))
{
    InstallMeshRenderer();
}

// Joins whatever still runs, because destroying a joinable std::thread ends the program. After
// OnClose has done the same, these calls find nothing to join.
CPlyView::~CPlyView()
{
    FinishDecimationThread(true);
    FinishDistanceFieldThread(true);
    FinishAnalysisThread(true);
}

// Null when the view has no document or one of another type; callers that can run in that state
// must check.
CPlyDocument* CPlyView::GetPlyDocument() const
{
    return dynamic_cast<CPlyDocument*>(GetDocument());
}

bool CPlyView::OnCreate(wxDocument* document, long flags)
{
    if (!COpenGLView::OnCreate(document, flags))
        return false;
    // Key events are not command events and do not travel from the window to the view's event
    // table, so the handler is bound on the window itself.
    if (wxWindow* window = GetViewWindow())
        window->Bind(wxEVT_KEY_DOWN, &CPlyView::OnKeyDown, this);
    return true;
}

// Workers are stopped only after the base has agreed to close; a refused close leaves them
// running. The menu is synchronised by a posted call, when the change of the current view has
// settled.
bool CPlyView::OnClose(bool deleteWindow)
{
    if (!COpenGLView::OnClose(deleteWindow))
        return false;
    FinishDecimationThread(true);
    FinishDistanceFieldThread(true);
    FinishAnalysisThread(true);
    if (wxTheApp)
        wxTheApp->CallAfter(&SyncMeshMenu);
    return true;
}

void CPlyView::OnUpdate(wxView* sender, wxObject* hint)
{
    // Hints are recognised by address, not by content. The return skips the base update, so this
    // notice causes no redraw of a mesh that is about to go.
    if (hint != nullptr && hint == CPlyDocument::GetMeshReplacingHint())
    {
        // Workers that read the mesh end first; a decimation of the old mesh is dropped.
        FinishAnalysisThread(true);
        FinishDecimationThread(true);
        return;
    }
    if (hint != nullptr && hint == CPlyDocument::GetMeshLoadedHint())
    {
        // Resizing to the unchanged viewport size makes the context frame the new extent. The size
        // is raised to at least 1 by 1, since a window not laid out yet can report zero.
        OpenGL::COpenGLContext& context = GetContext();
        const wxSize size = context.GetViewportSize();
        if (context.MakeCurrent())
            context.Resize(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1));
        context.ReleaseCurrent();
    }
    COpenGLView::OnUpdate(sender, hint);
}

void CPlyView::OnActivateView(bool activate, wxView* activeView, wxView* deactiveView)
{
    COpenGLView::OnActivateView(activate, activeView, deactiveView);
    if (wxTheApp)
        wxTheApp->CallAfter(&SyncMeshMenu);
}

// The base registers its options first, because the two states set at the end belong to options it
// created. The index kept in m_meshOption is how WantsColoring and OnAnalysisDone find the
// selected values later.
void CPlyView::RegisterRenderOptions()
{
    COpenGLView::RegisterRenderOptions();
    m_meshOption = AddRenderOption(
        kMeshOptionText,
        [](CQuorlCommonView& view, const std::set<int>& values)
        { static_cast<CPlyView&>(view).RenderMesh(values); },
        false, true, 0);
    SetRenderOptionState(m_boundingBoxOption, false);
    SetRenderOptionState(m_axesOption, false);
}

// The order matters for blending: axes and landmark boxes are drawn before the surface, so they
// show through it when it is transparent. Labels come last, over the finished picture.
void CPlyView::RenderMesh(const std::set<int>& values)
{
    CPlyDocument* document = GetPlyDocument();
    if (!document)
        return;
    const bool wire = values.count(kWire) > 0;
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, wire ? GL_LINE : GL_FILL);
    if (values.count(kPca))
        DrawPrincipalAxes();
    const bool landmarks = values.count(kLandmarks) > 0;
    if (landmarks)
        DrawLandmarks(true, false, wire);
    if (values.count(kSurface))
    {
        const bool transparent = values.count(kTransparent) > 0;
        glEnable(GL_BLEND);
        SetMaterial(1.0f, 128.0f / 255.0f, 64.0f / 255.0f, transparent ? 0.7f : 1.0f, 0.2f, 50.0f);
        // A colouring whose data is still missing is started on the worker and drawn once it is there.
        const bool curvature = values.count(kCurvatureColoring) > 0 && document->HasCurvature();
        const bool patches = values.count(kPatchColoring) > 0 && document->HasPatches();
        // The start is posted rather than made here, so that no thread starts and no status text
        // changes in the middle of a draw. Several draws may queue it; StartMeshAnalysis refuses
        // while a worker runs or when nothing is missing.
        if ((values.count(kCurvatureColoring) && !curvature) || (values.count(kPatchColoring) && !patches))
            CallAfter([this]() { StartMeshAnalysis(); });
        // The colourings paint with the mesh's alpha: without Transparent the surface is drawn opaque, so
        // that it hides what lies inside it, as the plain colours do.
        CMesh& mesh = document->GetMesh();
        // The mesh's own alpha is put back after Render, so the override lasts for this draw only.
        const float alpha = mesh.GetAlpha();
        if (!transparent)
            mesh.SetAlpha(1.0f);
        // A patch set of 0 turns patch colouring off; otherwise m_patchSet, kept from 1 to 3 by
        // ChangePatchSet, picks the set.
        mesh.Render(std::set<int>(), transparent, values.count(kColor) > 0, curvature,
                    patches ? m_patchSet : 0, values.count(kSuggestiveContours) ? 1 : 0);
        mesh.SetAlpha(alpha);
    }
    if (landmarks)
        DrawLandmarks(false, true, wire);
}

// Draws six arrows from the centre, two per axis. Needs a document; RenderMesh has checked that
// before calling.
void CPlyView::DrawPrincipalAxes() const
{
    const CPlyDocument* document = GetPlyDocument();
    const CPlyDocument::CPrincipalAxes& axes = document->GetPrincipalAxes();
    const float width = document->GetMesh().GetSizeScale();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    SetMaterial(64.0f / 255.0f, 128.0f / 255.0f, 1.0f, 1.0f, 0.2f, 50.0f);
    for (int a = 0; a < 3; ++a)
    {
        for (int side = 0; side < 2; ++side)
        {
            glPushMatrix();
            glTranslatef(axes.centre.x, axes.centre.y, axes.centre.z);
            // extents holds minimum and maximum in pairs, so axis 1 uses entries 2 and 3. A
            // negative minimum turns the arrow round: -4 gives the axis times -5, a quarter longer
            // than the mesh reaches on that side.
            Toolbox::DrawArrow(axes.axes[a] * (axes.extents[2 * a + side] * 1.25f), width);
            glPopMatrix();
        }
    }
    glPopAttrib();
}

// Called twice per draw, once for boxes before the surface and once for labels after it. Both
// passes use the same glyph size, so labels keep their spacing from the boxes.
void CPlyView::DrawLandmarks(bool boxes, bool labels, bool wire)
{
    CPlyDocument* document = GetPlyDocument();
    const CSimplePointSet& points = document->GetLandmarkPoints();
    const std::vector<std::string>& names = document->GetLandmarkNames();
    // The landmark glyph size of the project panes: the mesh's size scale times the size factor.
    static constexpr float kSizeFactors[] = {1.75f, 1.5f, 1.25f, 1.0f, 0.75f};
    // The size id serves as an index into the five factors, so it must stay within the command
    // range: the first id plus 3 gives 1.0, the mesh's plain size scale.
    const float glyph =
        document->GetMesh().GetSizeScale() * kSizeFactors[m_landmarkSizeId - kLandmarkSizeFirstId];
    std::array<double, 16> modelView{};
    std::array<double, 16> projection{};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    Toolbox::CPoint<float> eye(0.0f, 0.0f, 0.0f);
    TransformPointByMatrices(CMatrix4x4(modelView), CMatrix4x4(projection), eye);

    // (point index, distance to the eye) of the points that are present, nearest first.
    std::vector<std::pair<int, float>> order;
    for (int i = 0; i < points.GetCount(); ++i)
    {
        // The original index is kept with the distance, because names are matched by index and
        // skipping missing points would shift them.
        if (!points.IsMissing(i))
            order.emplace_back(i, (*points.GetPoint(i) - eye).Length());
    }
    if (boxes)
    {
        const float side = glyph;
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        SetMaterial(64.0f / 255.0f, 127.0f / 255.0f, 1.0f, 1.0f, 0.2f, 50.0f);
        for (const auto& [index, distance] : order)
        {
            const Toolbox::CPoint<float>& p = *points.GetPoint(index);
            DrawBox(p.x, p.y, p.z, side, side, side, -1.0f);
        }
        glPopAttrib();
    }
    if (!labels || order.empty())
        return;
    // Only the labels need the order, so the boxes are drawn unsorted. A stable sort keeps points
    // at equal distance in list order, which stops their labels from swapping between draws.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    const float q = glyph / 10.0f;
    const Toolbox::CPoint<float>& centre = document->GetPrincipalAxes().centre;
    std::vector<CLabelledVector> vectors;
    for (const auto& [index, distance] : order)
    {
        const Toolbox::CPoint<float>& p = *points.GetPoint(index);
        // The label is pushed outwards, away from the mesh centre. With a glyph of 10, q is 1 and
        // d has length 5: the label sits 25 from the point and its direction runs 20 back, ending
        // 5 short of the point, half a box side. A point exactly at the centre keeps a zero d, so
        // its label lies on the point.
        Toolbox::CVector<float> d = p - centre;
        if (d.Length() > 0.0f)
            d.Normalize();
        d *= q * 5.0f;
        CLabelledVector vector;
        // The name list may be shorter than the point list; points beyond it get an empty label.
        vector.label = index < static_cast<int>(names.size()) ? names[index] : std::string();
        vector.position = p + d * 5.0f;
        vector.direction = d * -4.0f;
        vectors.push_back(std::move(vector));
    }
    // Built at the first draw that has labels and then reused.
    if (!m_labelFont)
        m_labelFont = std::make_unique<CTextureFont>();
    RenderLabelledVectors(vectors, q, *m_labelFont, wire);
}

// Starts halving the triangle count on a worker and returns at once; the outcome arrives in
// OnDecimationDone. Returns false, starting nothing, without a document or while a decimation or
// analysis runs. UI thread only.
bool CPlyView::StartDecimation()
{
    CPlyDocument* document = GetPlyDocument();
    if (!document || m_decimating || m_analysing)
        return false;
    FinishDecimationThread(false); // a worker whose result was posted ends on its own
    const CMesh* source = &document->GetMesh();
    const int before = source->GetTriangleCount();
    const int mask = source->GetEnabledUpdateFlags();
    // A fresh flag for each run: a stop meant for an earlier worker can't cancel this one.
    m_stopDecimation = std::make_shared<std::atomic<bool>>(false);
    CProgressManager progress;
    auto relay = CViewTaskProgress::Start(*this, m_stopDecimation, progress);
    auto phases = RelayPhaseTexts(relay, progress);
    // The strip and its Cancel show at once; the worker's first step comes after its working copy.
    progress.SetText("Copying the mesh...");
    progress.SetProgress(0, 1);
    // Set together with the busy cursor; FinishDecimationThread undoes both together, so the
    // cursor calls stay paired.
    m_decimating = true;
    wxBeginBusyCursor();
    std::weak_ptr<CPlyView*> alive = m_alive;
    // phases looks unused in the worker but owns the data behind the progress callback's raw
    // pointer, so it has to live as long as the worker does.
    m_decimationThread = std::thread(
        [source, before, mask, progress, relay, phases, alive]() mutable
        {
            try
            {
                // The working copy holds only what the decimation needs; the document's mesh is read
                // until it is made (replacing that mesh waits for this thread first).
                auto wrapper = std::make_unique<CMeshDecimationWrapper>(*source);
                // Half of the count, rounded down, but no more than the working copy really holds:
                // 1001 triangles aim for 500, or for 400 if only 400 are live.
                const int target = std::clamp(before / 2, 0, wrapper->GetLiveTriangleCount());
                // Built with the document's mask: the document keeps its update mask.
                auto result = std::make_shared<CMesh>(mask);
                wrapper->Decimate(*result, target, progress);
                wrapper.reset(); // the working set goes before the result is handed over
                CPlyDocument::CPrincipalAxes axes;
                if (!relay->IsStopped())
                {
                    // What the first picture of the result needs is computed here, not on the UI thread.
                    progress.SetText("Preparing the decimated mesh for drawing...");
                    result->Update(CProgressManager());
                    axes = CPlyDocument::ComputeAxes(*result);
                }
                // Cancel pressed at any time before the hand-over drops the result: the mesh stays as it was.
                if (relay->IsStopped())
                    result.reset();
                relay->Rest();
                // The result travels in a shared pointer, which lets the closure be copied. A null
                // result with a real count in before means cancelled.
                Platform::PostToUiThread(
                    [alive, result, axes, before]()
                    {
                        if (const std::shared_ptr<CPlyView*> view = alive.lock())
                            (*view)->OnDecimationDone(result, axes, before);
                    });
            }
            catch (...)
            {
                // The mesh stays as it was; the view leaves its decimating state and the user is told.
                relay->Rest();
                Platform::ReportWorkerFailure("Decimation", std::current_exception());
                Platform::PostToUiThread(
                    [alive]()
                    {
                        // The count of -1 is what tells OnDecimationDone that this was a failure
                        // and not a cancel.
                        if (const std::shared_ptr<CPlyView*> view = alive.lock())
                            (*view)->OnDecimationDone(nullptr, CPlyDocument::CPrincipalAxes(), -1);
                    });
            }
        });
    return true;
}

void CPlyView::OnDecimationDone(const std::shared_ptr<CMesh>& result,
                                const CPlyDocument::CPrincipalAxes& axes, int before)
{
    // A run already ended by FinishDecimationThread, for instance because the mesh was being
    // replaced, has cleared the flag, and its late result is dropped here.
    if (!m_decimating)
        return;
    FinishDecimationThread(false);
    CPlyDocument* document = GetPlyDocument();
    if (document && result)
    {
        // Read before the move below, which takes the contents out of result. A shared pointer
        // can't give up its object, so the mesh is moved into a new one that the document can own.
        const int after = result->GetTriangleCount();
        document->AdoptDecimatedMesh(std::make_unique<CMesh>(std::move(*result)), axes);
        ShowStatusText("Decimated from " + FormatCount(before) + " to " + FormatCount(after) + " triangles.");
    }
    else if (before >= 0)
    {
        ShowStatusText("Decimation cancelled: the mesh is as it was.");
    }
    else
    {
        ShowStatusText("Decimation failed: the mesh is as it was.");
    }
    RefreshViewWindow();
}

// With stop the worker is asked to give up first; without it the join waits for a worker that has
// already posted its result. Blocks the UI thread until the worker ends, and does nothing when
// none was started.
void CPlyView::FinishDecimationThread(bool stop)
{
    if (stop && m_stopDecimation)
        m_stopDecimation->store(true);
    if (m_decimationThread.joinable())
        m_decimationThread.join();
    if (m_decimating)
    {
        m_decimating = false;
        wxEndBusyCursor();
    }
}

// Shows the progress texts of a worker in the view's status field. The callback gets a raw pointer
// to the returned object, so the caller must keep that object for as long as progress may call
// back.
std::shared_ptr<void> CPlyView::RelayPhaseTexts(const std::shared_ptr<CViewTaskProgress>& relay,
                                                CProgressManager& progress)
{
    struct CPhases
    {
        std::shared_ptr<CViewTaskProgress> relay;
        std::weak_ptr<CPlyView*> alive;

        static bool Text(const char* text, void* data)
        {
            const auto* self = static_cast<const CPhases*>(data);
            // Copied, because the posted closure can run after the caller's text is gone. A null
            // text becomes an empty one.
            std::string shown = text != nullptr ? text : "";
            std::weak_ptr<CPlyView*> alive = self->alive;
            const auto show = [alive, shown]()
            {
                if (const std::shared_ptr<CPlyView*> view = alive.lock())
                    (*view)->ShowStatusText(shown);
            };
            // Texts set while starting a task come from the UI thread and show at once; those of
            // the worker are posted.
            if (Platform::IsUiThread())
                show();
            else
                Platform::PostToUiThread(show);
            // False after a stop, so the callback's answer also carries the cancel to the
            // computation.
            return !self->relay->IsStopped();
        }
    };
    auto phases = std::make_shared<CPhases>(CPhases{relay, m_alive});
    progress.SetMessageCallback(&CPhases::Text, phases.get());
    return phases;
}

// False before the options are registered, when m_meshOption is not a valid index, and when the
// mesh option is hidden, even if the colouring is selected in it.
bool CPlyView::WantsColoring(int value) const
{
    if (m_meshOption < 0 || static_cast<std::size_t>(m_meshOption) >= m_renderOptions.size())
        return false;
    const CRenderOption& option = m_renderOptions[static_cast<std::size_t>(m_meshOption)];
    return option.shown && option.selectedValues.count(value) > 0;
}

bool CPlyView::StartMeshAnalysis()
{
    CPlyDocument* document = GetPlyDocument();
    if (!document || m_analysing || m_decimating || document->IsLoading())
        return false;
    // Judged again here, since the call was posted by a draw and the options or the data may have
    // changed in between.
    const bool patches = WantsColoring(kPatchColoring) && !document->HasPatches();
    const bool curvature = WantsColoring(kCurvatureColoring) && !document->HasCurvature();
    if (!patches && !curvature)
        return false;
    FinishAnalysisThread(false); // a worker whose result was posted ends on its own
    m_stopAnalysis = std::make_shared<std::atomic<bool>>(false);
    CProgressManager progress;
    auto relay = CViewTaskProgress::Start(*this, m_stopAnalysis, progress);
    auto phases = RelayPhaseTexts(relay, progress);
    // The last task's words go as this one starts.
    progress.SetText(patches ? "Computing patch curvature..." : "Computing curvature...");
    m_analysing = true;
    // Numbers the run, so that OnAnalysisDone can tell this worker's result from that of a worker
    // stopped earlier.
    const int run = ++m_analysisRun;
    // The worker writes only the curvature and patch data of the document's mesh, which draws leave alone
    // until OnAnalysisDone marks them computed; replacing the mesh joins the worker first.
    CMesh* mesh = &document->GetMesh();
    std::weak_ptr<CPlyView*> alive = m_alive;
    m_analysisThread = std::thread(
        [mesh, patches, curvature, progress, relay, phases, alive, run]()
        {
            bool cancelled = false;
            try
            {
                // Patches come first, and a cancel there skips the curvature. Both computations
                // answer false when cancelled.
                if (patches)
                    cancelled = !mesh->ComputePatchCurvature(progress);
                if (curvature && !cancelled)
                {
                    progress.SetText("Computing curvature...");
                    cancelled = !mesh->ComputeCurvature(progress);
                }
            }
            catch (...)
            {
                // Ends as a cancel: nothing is marked computed, and the user is told.
                cancelled = true;
                Platform::ReportWorkerFailure("The curvature analysis", std::current_exception());
            }
            relay->Rest();
            Platform::PostToUiThread(
                [alive, patches, curvature, cancelled, run]()
                {
                    if (const std::shared_ptr<CPlyView*> view = alive.lock())
                        (*view)->OnAnalysisDone(run, curvature, patches, cancelled);
                });
        });
    return true;
}

void CPlyView::OnAnalysisDone(int run, bool curvature, bool patches, bool cancelled)
{
    // Example: run 1 is joined because the mesh is replaced, then run 2 starts. The message of run
    // 1 arrives while m_analysing is true, and only its number, 1 against 2, keeps it from joining
    // run 2 and marking data of the old mesh as computed.
    if (!m_analysing || run != m_analysisRun)
        return; // a worker that was stopped and joined already
    // The join comes before the marks: draws start reading the data once it is marked, so the
    // worker must have finished writing.
    FinishAnalysisThread(false);
    CPlyDocument* document = GetPlyDocument();
    if (document && !cancelled)
    {
        if (patches)
            document->SetPatchesComputed();
        if (curvature)
            document->SetCurvatureComputed();
        ShowStatusText("Curvature computed.");
    }
    else
        ShowStatusText("Curvature cancelled.");
    // Without this the redraw below would find the data missing and start the analysis again at
    // once. A colouring whose data was computed by an earlier run stays on.
    if ((document == nullptr || cancelled) && m_meshOption >= 0)
    {
        // The user cancelled: the colourings that are still missing go off instead of starting again.
        CRenderOption& option = m_renderOptions[static_cast<std::size_t>(m_meshOption)];
        if (document == nullptr || !document->HasPatches())
            option.selectedValues.erase(kPatchColoring);
        if (document == nullptr || !document->HasCurvature())
            option.selectedValues.erase(kCurvatureColoring);
    }
    RefreshViewWindow();
}

// Same pattern as FinishDecimationThread, but with no busy cursor to end, so the flag is cleared
// unconditionally.
void CPlyView::FinishAnalysisThread(bool stop)
{
    if (stop && m_stopAnalysis)
        m_stopAnalysis->store(true);
    if (m_analysisThread.joinable())
        m_analysisThread.join();
    m_analysing = false;
}

void CPlyView::ChangePatchSet(int step)
{
    // Stays within 1 to 3 without wrapping: a step of 1 from 3 gives 3 again, and the method
    // returns without a redraw.
    const int patchSet = std::clamp(m_patchSet + step, 1, 3);
    if (patchSet == m_patchSet)
        return;
    m_patchSet = patchSet;
    RefreshViewWindow();
}

void CPlyView::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_UP)
        ChangePatchSet(-1);
    else if (event.GetKeyCode() == WXK_DOWN)
        ChangePatchSet(1);
    // Passes the key on in each case, so the window's other handlers still see it, the arrow keys
    // included.
    event.Skip();
}

void CPlyView::OnDecimate(wxCommandEvent& /*event*/)
{
    StartDecimation();
}

void CPlyView::OnUpdateDecimate(wxUpdateUIEvent& event)
{
    // The same two flags that StartDecimation tests, so the command is greyed while a start would
    // be refused for them.
    event.Enable(!m_decimating && !m_analysing);
}

void CPlyView::OnLandmarkSize(wxCommandEvent& event)
{
    // The id itself is the stored setting; DrawLandmarks turns it into a factor and
    // OnUpdateLandmarkSize compares against it, so exactly the chosen size is checked.
    m_landmarkSizeId = event.GetId();
    RefreshViewWindow();
}

void CPlyView::OnUpdateLandmarkSize(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(event.GetId() == m_landmarkSizeId);
}
