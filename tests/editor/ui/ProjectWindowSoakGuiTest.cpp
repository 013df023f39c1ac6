// A soak test of the project window in the real program: a project of two sphere-like specimens loaded into
// panes A and B, then for a time budget a seeded stream of random actions through the toolkit's event
// path (clicks, Shift-clicks and drags in the panes, keys, the window's commands, the primitive dialogs'
// controls, the morph slider, saves, loads and reopening). Every message box and modal dialog that opens is
// answered. Whenever a specimen's landmarks reach the project (a save, a load, a reopen) they are compared
// with what its pane held; at the end the program must still run and the reopened project must hold
// every landmark the run saved.
//
// TESSOREL_SOAK_SECONDS (default 20) sets the budget, TESSOREL_SOAK_SEED (default 20240611) the seed and
// TESSOREL_SOAK_STEPS (default 400, 0 for no limit) a number of actions after which the run stops, so that
// a failure is replayed by its seed and step. A failure, crash or hang prints the seed and the last actions.
#include "ProjectWindowFixture.h"
#include "SoakActionGenerator.h"
#include "SoakSupport.h"

#include "editor/ui/CTransparencyDialog.h"
#include "landmarks/ui/CCorrespondenceDialog.h"
#include "landmarks/ui/CEditPrimitivesDialog.h"
#include "toolbox/NoisySphere.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <array>
#include <chrono>
#include <iostream>
#include <map>

namespace
{

// ---- The project ----

CMesh Specimen(float amplitude, float stretch)
{
    CMesh mesh = NoisySphere::Make(12, amplitude);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        Point& p = mesh.GetVertex(v);
        p = Point(p.x * stretch, p.y, p.z);
    }
    mesh.Update(CProgressManager());
    return mesh;
}

// Five single points on mesh corners and a curve through three more, paired with the other specimen's.
CLandmarkData StartLandmarks(const CMesh& mesh, const std::string& name, const std::string& other)
{
    CLandmarkData data;
    data.SetModelName(name);
    std::vector<int> points;
    for (int v : {0, 1, 2, 3, 4, 5, 6, 7})
    {
        CLandmarkPoint point;
        point.position = mesh.GetVertex(v * 97);
        points.push_back(data.FindOrAddPoint(point, -1));
    }
    for (int i = 0; i < 5; ++i)
        data.AddSinglePoint(points[static_cast<std::size_t>(i)]);
    data.AddCurve(points[5], points[6], points[7]);
    data.SelectCorrespondence(other);
    for (int i = 0; i < 5; ++i)
        data.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    return data;
}

const std::array<std::string, 2> kModels = {"skull", "jaw"};

class ProjectWindowSoakGuiTest : public CProjectWindowFixture
{
protected:
    // "skull" and "jaw": bumpy spheres of 2880 triangles, the jaw stretched, with paired landmarks.
    void MakeProject() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Soak", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        for (int k = 0; k < 2; ++k)
        {
            const CMesh mesh =
                Specimen(0.04f + 0.03f * static_cast<float>(k), 1.0f + 0.3f * static_cast<float>(k));
            Toolbox::CMemoryFile meshFile;
            Toolbox::CMemoryFile landmarkFile;
            Fill(meshFile, "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n");
            CLandmarkData().Write(landmarkFile);
            CImportQuestions questions;
            int id = 0;
            ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, kModels[k], ".ply", 0, questions, id));
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
                CMeshBlend::CMeshDatabase::Create(id, &database));
            ASSERT_TRUE(storage->SaveMesh(mesh));
            ASSERT_TRUE(storage->WriteLandmarks(StartLandmarks(mesh, kModels[k], kModels[1 - k])));
        }
        ASSERT_TRUE(database.UpdateFile());
    }

    static std::string EnvironmentOr(const char* name, const std::string& fallback)
    {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0' ? value : fallback;
    }

    // Opens the project and loads skull into A and jaw into B; false when that failed.
    bool OpenBoth()
    {
        m_view = Open();
        if (m_view == nullptr)
            return false;
        LoadInto(*m_view, kModels[0], kLoadIntoA);
        LoadInto(*m_view, kModels[1], kLoadIntoB);
        return PaneModel(0) == kModels[0] && PaneModel(1) == kModels[1];
    }

    CMeshDataRegistrationWindow& MeshPane(int pane) const
    {
        return pane == 0 ? *m_view->GetPaneA() : *m_view->GetPaneB();
    }

    // The model shown in pane A (0) or B (1), or "" when it is empty or loading.
    std::string PaneModel(int pane) const
    {
        const CMeshDataRegistrationWindow& window = MeshPane(pane);
        CRegistrationDocument* document = m_view->GetRegistrationDocument();
        if (window.IsLoading() || document == nullptr)
            return {};
        CMeshBlend::CMeshData& data = pane == 0 ? document->GetMeshDataA() : document->GetMeshDataB();
        return data.HasStorage() ? data.GetName() : std::string();
    }

    const CLandmarkData& PaneLandmarks(int pane) const
    {
        CRegistrationDocument* document = m_view->GetRegistrationDocument();
        return (pane == 0 ? document->GetMeshDataA() : document->GetMeshDataB()).GetLandmarks();
    }

    // What the panes hold now becomes what each shown specimen must have in the project later.
    void RememberPanes()
    {
        for (int pane = 0; pane < 2; ++pane)
            if (const std::string model = PaneModel(pane); !model.empty())
                m_expected[model] = CLandmarkSummary::Of(PaneLandmarks(pane));
    }

    // The specimen's landmarks as the project file holds them now.
    CLandmarkSummary Stored(const std::string& model) const
    {
        CModelDatabase database;
        std::string error;
        CLandmarkData data;
        EXPECT_TRUE(database.Open(m_path, Toolbox::CGenericFile::kAccessRead, error)) << error;
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
            CMeshBlend::CMeshDatabase::Create(database.FindItem(model, 0, false), &database));
        bool newer = false;
        EXPECT_TRUE(storage->ReadLandmarks(data, newer)) << model;
        return CLandmarkSummary::Of(data);
    }

    // Every specimen shown in a pane has in the project file what the pane holds.
    void ExpectFileHoldsPanes(const char* when)
    {
        for (int pane = 0; pane < 2; ++pane)
            if (const std::string model = PaneModel(pane); !model.empty())
            {
                const std::string difference =
                    CLandmarkSummary::Of(PaneLandmarks(pane)).Difference(Stored(model));
                EXPECT_EQ("", difference) << model << " in the project after " << when;
            }
    }

    // Every shown specimen holds what it held when it last went to the project.
    void ExpectPanesHoldExpected(const char* when)
    {
        for (int pane = 0; pane < 2; ++pane)
        {
            const std::string model = PaneModel(pane);
            if (model.empty() || !m_expected.contains(model))
                continue;
            EXPECT_EQ("", m_expected[model].Difference(CLandmarkSummary::Of(PaneLandmarks(pane))))
                << model << " in pane "
                << "AB"[pane] << " after " << when;
        }
    }

    // Save, close, open again with both specimens loaded, and compare.
    void Reopen()
    {
        SendCommand(wxID_SAVE);
        RememberPanes();
        m_app->GetDocManager()->CloseDocuments(false);
        PumpUiEvents([this] { return m_app->GetDocManager()->GetDocumentsVector().empty(); }, 5000);
        ASSERT_TRUE(m_app->GetDocManager()->GetDocumentsVector().empty()) << "the project did not close";
        m_view = nullptr;
        for (const auto& [model, summary] : m_expected)
            EXPECT_EQ("", summary.Difference(Stored(model))) << model << " in the project after closing";
        ASSERT_TRUE(OpenBoth()) << "the project did not open again with both specimens";
        ExpectPanesHoldExpected("reopening");
    }

    void Run(CSoakActionGenerator& generator, std::chrono::steady_clock::duration budget, long maxSteps);
    void Do(const CSoakAction& action);
    void Mouse(wxWindow& pane, wxEventType type, wxPoint at, const CSoakAction& action, bool down);
    void PaneMouse(const CSoakAction& action);
    void PaneKey(const CSoakAction& action);
    void Command(const CSoakAction& action);
    void DialogControl(const CSoakAction& action);
    bool IsEnabled(int id) const;

    CRegistrationView* m_view = nullptr;
    CSoakReporter m_soakReporter;
    std::map<std::string, CLandmarkSummary> m_expected;
    std::map<std::string, int> m_messages;
    std::map<std::string, int> m_dialogs;
    std::map<std::string, int> m_kinds;
    std::string m_note; // what the current action did, for the log
    long m_steps = 0;
};

// The commands of the project window the soak uses: display, tools, point editing, planes, dialogs,
// layouts and switches, and the project commands whose dialogs are answered. Commands that open file
// dialogs, start long tasks or change the project's items are left out.
std::vector<int> SoakCommands()
{
    std::vector<int> ids = {2022,
                            2023,
                            2025,
                            2026,
                            2027,
                            2048,
                            2036,
                            2037,
                            2090,
                            2091,
                            2028,
                            2024,
                            2029,
                            2031,
                            2038,
                            2039,
                            2086,
                            2033,
                            2034,
                            2043,
                            2041,
                            2144,
                            2145,
                            2158,
                            2159,
                            2081,
                            2083,
                            2084,
                            2118,
                            2167,
                            2173,
                            2150,
                            2151,
                            2077,
                            2030,
                            2139,
                            2108,
                            2119,
                            2180,
                            2181,
                            2121,
                            2125,
                            2126,
                            2127,
                            2128,
                            2055,
                            2056,
                            2057,
                            wxID_COPY,
                            wxID_CUT,
                            wxID_PASTE,
                            CommandId::ViewToolBar,
                            CommandId::ViewStatusBar,
                            CommandId::Options,
                            wxID_ABOUT,
                            TreeCommandRules::kReflectA,
                            TreeCommandRules::kReflectB,
                            2105,
                            2112};
    for (int id = 2153; id <= 2157; ++id)
        ids.push_back(id);
    for (int id = 2160; id <= 2164; ++id)
        ids.push_back(id);
    // The landmark tools weigh three times.
    for (int round = 0; round < 3; ++round)
        for (int id : {2051, 2052, 2053, 2152, 2054, 2087})
            ids.push_back(id);
    return ids;
}

bool ProjectWindowSoakGuiTest::IsEnabled(int id) const
{
    wxUpdateUIEvent update(id);
    update.SetEventObject(m_app->GetMainFrame());
    m_app->GetMainFrame()->ProcessWindowEvent(update);
    return !update.GetSetEnabled() || update.GetEnabled();
}

void ProjectWindowSoakGuiTest::Mouse(wxWindow& pane, wxEventType type, wxPoint at, const CSoakAction& action,
                                     bool down)
{
    wxMouseEvent event(type);
    event.SetEventObject(&pane);
    event.SetPosition(at);
    event.m_shiftDown = action.shift;
    event.m_controlDown = action.control;
    event.m_leftDown = down && !action.right;
    event.m_rightDown = down && action.right;
    if (type == wxEVT_MOUSEWHEEL)
    {
        event.m_wheelRotation = action.steps;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
    }
    pane.GetEventHandler()->ProcessEvent(event);
}

void ProjectWindowSoakGuiTest::PaneMouse(const CSoakAction& action)
{
    wxWindow* pane = m_view->GetPaneA();
    if (action.pane == 1)
        pane = m_view->GetPaneB();
    else if (action.pane == 2)
        pane = m_view->GetPaneC();
    if (!pane->IsShownOnScreen())
    {
        m_note = "pane hidden";
        return;
    }
    const wxSize size = pane->GetClientSize();
    const auto at = [&](float fx, float fy)
    { return wxPoint(static_cast<int>(fx * (size.x - 1)), static_cast<int>(fy * (size.y - 1))); };
    const wxPoint from = at(action.x0, action.y0);
    const wxEventType down = action.right ? wxEVT_RIGHT_DOWN : wxEVT_LEFT_DOWN;
    const wxEventType up = action.right ? wxEVT_RIGHT_UP : wxEVT_LEFT_UP;
    if (action.kind == SoakKind::Wheel)
    {
        Mouse(*pane, wxEVT_MOUSEWHEEL, from, action, false);
        return;
    }
    Mouse(*pane, down, from, action, true);
    if (action.kind == SoakKind::Drag)
    {
        const wxPoint to = at(action.x1, action.y1);
        for (int step = 1; step <= action.steps; ++step)
        {
            const wxPoint p =
                from + wxPoint((to.x - from.x) * step / action.steps, (to.y - from.y) * step / action.steps);
            Mouse(*pane, wxEVT_MOTION, p, action, true);
            if (step % 4 == 0)
                PumpUiEvents([] { return false; }, 2);
        }
        // A drag that rotates the view ends still, so that the trackball does not spin on: its spin
        // follows the clock and would make the run depend on the machine's speed.
        if (!action.shift || action.pane == 2 || action.right)
            PumpUiEvents([] { return false; }, 260);
        Mouse(*pane, up, to, action, false);
        return;
    }
    Mouse(*pane, up, from, action, false);
    if (action.doubleClick && !action.right)
    {
        Mouse(*pane, wxEVT_LEFT_DCLICK, from, action, true);
        Mouse(*pane, wxEVT_LEFT_UP, from, action, false);
    }
}

void ProjectWindowSoakGuiTest::PaneKey(const CSoakAction& action)
{
    CRegistrationWindow* panes[] = {m_view->GetPaneA(), m_view->GetPaneB(), m_view->GetPaneC()};
    CRegistrationWindow* pane = panes[action.pane];
    if (!pane->IsShownOnScreen())
    {
        m_note = "pane hidden";
        return;
    }
    pane->SetFocus();
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR, wxEVT_KEY_UP})
    {
        wxKeyEvent key(type);
        key.m_keyCode = action.key;
        key.m_shiftDown = action.shift && action.control; // mostly plain keys
        key.SetEventObject(pane);
        pane->GetEventHandler()->ProcessEvent(key);
    }
}

void ProjectWindowSoakGuiTest::Command(const CSoakAction& action)
{
    if (action.command == TreeCommandRules::kReflectA || action.command == TreeCommandRules::kReflectB ||
        action.command == 2105 || action.command == 2112)
        Select(*m_view, kModels[action.pick % 2]);
    if (!IsEnabled(action.command))
    {
        m_note = "disabled";
        return;
    }
    SendCommand(action.command);
}

// Opens the dialog when it is hidden, else acts on one of its enabled controls.
void ProjectWindowSoakGuiTest::DialogControl(const CSoakAction& action)
{
    wxDialog* dialog = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
    {
        if (action.dialog == 0 && dynamic_cast<CCorrespondenceDialog*>(window) != nullptr)
            dialog = static_cast<wxDialog*>(window);
        if (action.dialog == 1 && dynamic_cast<CEditPrimitivesDialog*>(window) != nullptr)
            dialog = static_cast<wxDialog*>(window);
    }
    if (action.dialog == 2)
        dialog = m_view->GetOpacityDialog();
    if (dialog == nullptr || !dialog->IsShown())
    {
        const int command =
            std::array{CRegistrationView::kCorrespondences, CRegistrationView::kEditPrimitives,
                       2077}[static_cast<std::size_t>(action.dialog)];
        m_note = IsEnabled(command) ? "opened" : "not offered";
        if (IsEnabled(command))
            SendCommand(command);
        return;
    }
    std::vector<wxWindow*> controls;
    for (wxWindow* child : dialog->GetChildren())
        if (child->IsShown() && child->IsEnabled() && wxDynamicCast(child, wxStaticText) == nullptr &&
            wxDynamicCast(child, wxStaticBox) == nullptr)
            controls.push_back(child);
    if (controls.empty())
        return;
    wxWindow* control = controls[action.pick % controls.size()];
    const int id = control->GetId();
    m_note = wxString(control->GetClassInfo()->GetClassName()).utf8_string() + " " + std::to_string(id);
    if (auto* list = wxDynamicCast(control, wxListBox))
    {
        if (list->GetCount() == 0)
            return;
        list->DeselectAll();
        list->SetSelection(static_cast<int>(action.value % list->GetCount()));
        wxCommandEvent event(wxEVT_LISTBOX, id);
        event.SetEventObject(list);
        event.SetInt(list->GetSelection());
        list->ProcessWindowEvent(event);
    }
    else if (auto* choice = wxDynamicCast(control, wxChoice))
    {
        if (choice->GetCount() == 0)
            return;
        choice->SetSelection(static_cast<int>(action.value % choice->GetCount()));
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(choice);
        event.SetInt(choice->GetSelection());
        choice->ProcessWindowEvent(event);
    }
    else if (auto* check = wxDynamicCast(control, wxCheckBox))
    {
        check->SetValue(!check->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(check);
        event.SetInt(check->GetValue() ? 1 : 0);
        check->ProcessWindowEvent(event);
    }
    else if (auto* radio = wxDynamicCast(control, wxRadioButton))
    {
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        event.SetEventObject(radio);
        event.SetInt(1);
        radio->ProcessWindowEvent(event);
    }
    else if (auto* text = wxDynamicCast(control, wxTextCtrl))
    {
        static const char* const kTexts[] = {"", "0", "12.5", "-3", "abc", "1e30", "7", "2,5", "nan"};
        text->SetValue(kTexts[action.value % std::size(kTexts)]); // sends the text event
    }
    else if (auto* spin = wxDynamicCast(control, wxSpinButton))
    {
        const int span = spin->GetMax() - spin->GetMin() + 1;
        const int position =
            spin->GetMin() + static_cast<int>(action.value % static_cast<std::uint32_t>(span));
        spin->SetValue(position);
        wxSpinEvent event(action.value % 2 == 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        event.SetEventObject(spin);
        event.SetPosition(position);
        spin->ProcessWindowEvent(event);
        wxSpinEvent changed(wxEVT_SPIN, id);
        changed.SetEventObject(spin);
        changed.SetPosition(position);
        spin->ProcessWindowEvent(changed);
    }
    else if (auto* slider = wxDynamicCast(control, wxSlider))
    {
        slider->SetValue(static_cast<int>(action.value % 101));
        wxCommandEvent event(wxEVT_SLIDER, id);
        event.SetEventObject(slider);
        event.SetInt(slider->GetValue());
        slider->ProcessWindowEvent(event);
    }
    else if (wxDynamicCast(control, wxButton) != nullptr)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(control);
        control->ProcessWindowEvent(event);
    }
}

void ProjectWindowSoakGuiTest::Do(const CSoakAction& action)
{
    switch (action.kind)
    {
    case SoakKind::Click:
    case SoakKind::Drag:
    case SoakKind::Wheel:
        PaneMouse(action);
        break;
    case SoakKind::Key:
        PaneKey(action);
        break;
    case SoakKind::Command:
        Command(action);
        break;
    case SoakKind::DialogControl:
        DialogControl(action);
        break;
    case SoakKind::Slider:
    {
        wxSlider* slider = m_view->GetMorphSlider();
        slider->SetValue(static_cast<int>(action.value));
        wxCommandEvent event(wxEVT_SLIDER, CRegistrationView::kMorphSlider);
        event.SetEventObject(slider);
        event.SetInt(static_cast<int>(action.value));
        slider->ProcessWindowEvent(event);
        break;
    }
    case SoakKind::CaptionButton:
    {
        wxButton* button = m_view->GetButton(action.pane);
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
        break;
    }
    case SoakKind::Save:
        SendCommand(wxID_SAVE);
        RememberPanes();
        ExpectFileHoldsPanes("a save");
        break;
    case SoakKind::LoadInto:
    {
        const std::string& model = kModels[action.pick % 2];
        // The load writes the pane's landmarks first; afterwards the loaded pane holds what was written.
        LoadInto(*m_view, model, action.pane == 0 ? kLoadIntoA : kLoadIntoB);
        m_note = "A " + PaneModel(0) + ", B " + PaneModel(1);
        ExpectPanesHoldExpected("a load");
        break;
    }
    case SoakKind::Reopen:
        Reopen();
        break;
    }
}

void ProjectWindowSoakGuiTest::Run(CSoakActionGenerator& generator,
                                   std::chrono::steady_clock::duration budget, long maxSteps)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CModalAnswerer answerer;
    const auto start = std::chrono::steady_clock::now();
    for (long step = 0;
         (maxSteps <= 0 || step < maxSteps) && std::chrono::steady_clock::now() - start < budget; ++step)
    {
        const CSoakAction action = generator.Next();
        g_ring.Add(std::to_string(step) + ": " + action.Describe());
        m_soakReporter.SetAnswer(action.answer);
        answerer.SetAnswer(action.answer);
        m_note.clear();
        Do(action);
        PumpUiEvents([] { return false; }, action.kind == SoakKind::Click ? 3 : 8);
        // The panes draw now: picking reads the matrices of the last drawing.
        if (m_view != nullptr)
            for (wxWindow* pane :
                 {static_cast<wxWindow*>(m_view->GetPaneA()), static_cast<wxWindow*>(m_view->GetPaneB()),
                  static_cast<wxWindow*>(m_view->GetPaneC())})
                pane->Update();
        RememberPanes();
        watchdog.Beat();
        m_kinds[action.Describe().substr(0, action.Describe().find(' '))]++;
        std::string note = m_note;
        for (const std::string& text : m_soakReporter.TakeTexts())
        {
            // The landmarks could not be read or written: data is at stake.
            EXPECT_TRUE(text.find("could not be written") == std::string::npos &&
                        text.find("reading the landmark data") == std::string::npos)
                << text;
            m_messages[text.substr(0, 80)]++;
            note += " message \"" + text.substr(0, 60) + "\"";
        }
        for (const std::string& title : answerer.TakeTitles())
        {
            m_dialogs[title]++;
            note += " dialog \"" + title + "\"";
        }
        if (!note.empty())
            g_ring.Add("   " + note);
        if (HasFailure() || m_view == nullptr)
        {
            ADD_FAILURE() << "stopped at step " << step << " of seed " << g_ring.seed;
            g_ring.Dump();
            return;
        }
        m_steps = step + 1;
    }
}
} // namespace

TEST_F(ProjectWindowSoakGuiTest, RandomActionsKeepTheProgramAliveAndEverySavedLandmark)
{
    const std::uint32_t seed =
        static_cast<std::uint32_t>(std::stoul(EnvironmentOr("TESSOREL_SOAK_SEED", "20240611")));
    const int seconds = std::stoi(EnvironmentOr("TESSOREL_SOAK_SECONDS", "20"));
    // By default the same 400 actions on every machine (unless the budget ends first); 0 is no limit.
    const long maxSteps = std::stol(EnvironmentOr("TESSOREL_SOAK_STEPS", "400"));
    g_ring.seed = seed;
    g_ring.written = 0;
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(signal, DumpOnSignal);
    const Platform::CScopedReporter reporterGuard(&m_soakReporter);

    ASSERT_TRUE(OpenBoth());
    RememberPanes();
    CSoakActionGenerator generator(seed, SoakCommands());
    const auto start = std::chrono::steady_clock::now();
    Run(generator, std::chrono::seconds(seconds), maxSteps);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The program is alive: the view is there and events still pump.
    ASSERT_NE(nullptr, m_view);
    ASSERT_NE(nullptr, m_app->GetMainFrame());
    bool pumped = false;
    m_app->GetMainFrame()->CallAfter([&pumped] { pumped = true; });
    PumpUiEvents([&pumped] { return pumped; }, 5000);
    EXPECT_TRUE(pumped) << "events no longer pump";
    Screenshot("soak-end");

    // Saved, closed and reopened: every landmark the run saved is there.
    Reopen();
    EXPECT_EQ(2u, m_expected.size());

    std::ostringstream figures;
    figures << "soak seed " << seed << ": " << m_steps << " actions in " << elapsed << " s ("
            << static_cast<double>(m_steps) / elapsed << " per second)\n  kinds:";
    for (const auto& [kind, count] : m_kinds)
        figures << " " << kind << " " << count;
    figures << "\n  landmarks at the end:";
    for (const auto& [model, summary] : m_expected)
        figures << " " << model << " " << summary.Brief() << ";";
    figures << "\n  dialogs answered:";
    for (const auto& [title, count] : m_dialogs)
        figures << " \"" << title << "\" " << count;
    figures << "\n  messages:";
    for (const auto& [text, count] : m_messages)
        figures << "\n    " << count << " x \"" << text << "\"";
    std::cout << figures.str() << std::endl;
    if (HasFailure())
        g_ring.Dump();
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(signal, SIG_DFL);
}
