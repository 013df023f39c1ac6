/*
 * Checks a chain of event hooks on one window: the newest hook gets an event first, it passes on
 * to the older ones unless it is consumed, and the window's own handlers come last. Hooks and
 * window write to one shared log, whose order the tests compare. Install with a window adds a
 * hook, Install with a null pointer takes it out, and the map gives the window's newest hook, or
 * null when none is left.
 */
#include "views/CMsgHook.h"

#include "views/CMsgHookMap.h"
#include "views/OpenGLTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A hook that logs the events it sees under its name, and consumes them when asked.
class CLoggingHook : public Toolbox::CMsgHook
{
public:
    CLoggingHook(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    // Holds for every event that reaches the hook, not just the logged motion.
    bool consume = false;

protected:
    bool WindowProc(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MOTION)
            m_log.push_back(m_name);
        return consume;
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// A window that logs the motion and destroy events it gets itself.
class CLoggingWindow : public wxWindow
{
public:
    CLoggingWindow(wxWindow* parent, std::vector<std::string>& log) : wxWindow(parent, wxID_ANY), m_log(log)
    {
        Bind(wxEVT_MOTION, [this](wxMouseEvent&) { m_log.push_back("window"); });
        Bind(wxEVT_DESTROY,
             [this](wxWindowDestroyEvent& event)
             {
                 // Destroy events travel up from child windows, so the window logs its own and
                 // ignores theirs.
                 if (event.GetEventObject() == this)
                     m_log.push_back("destroyed");
             });
    }

private:
    std::vector<std::string>& m_log;
};

void SendMotion(wxWindow* window)
{
    wxMouseEvent event(wxEVT_MOTION);
    event.SetEventObject(window);
    // Starts at the top of the handler stack, where the newest hook sits; sending to the window
    // directly would pass the hooks by.
    window->GetEventHandler()->ProcessEvent(event);
}

TEST(CMsgHookTest, NewerHookSeesEventsFirstAndTheWindowLast)
{
    // The frame is declared before the log and so outlives it. A window left to the frame would
    // log its destruction into a dead vector, which is why each test deletes the window itself.
    CTestFrame frame(100, 100);
    std::vector<std::string> log;
    auto* window = new CLoggingWindow(frame.Get(), log);
    CLoggingHook older("older", log);
    CLoggingHook newer("newer", log);
    older.Install(window);
    newer.Install(window);
    EXPECT_EQ(&newer, Toolbox::CMsgHookMap::Get().Lookup(window));
    EXPECT_EQ(&older, newer.GetNext());
    SendMotion(window);
    EXPECT_EQ((std::vector<std::string>{"newer", "older", "window"}), log);

    log.clear();
    newer.consume = true;
    SendMotion(window);
    EXPECT_EQ((std::vector<std::string>{"newer"}), log) << "a consumed event goes no further";

    log.clear();
    newer.Install(nullptr);
    SendMotion(window);
    EXPECT_EQ((std::vector<std::string>{"older", "window"}), log) << "removing the newer keeps the older";
    EXPECT_EQ(&older, Toolbox::CMsgHookMap::Get().Lookup(window));
    older.Install(nullptr);
    EXPECT_EQ(nullptr, Toolbox::CMsgHookMap::Get().Lookup(window));
    EXPECT_EQ(window, window->GetEventHandler()) << "the window's own handler is back on top";
    delete window; // before the log it writes to
}

TEST(CMsgHookTest, RemovingTheOlderHookUnlinksItFromTheChain)
{
    CTestFrame frame(100, 100);
    std::vector<std::string> log;
    auto* window = new CLoggingWindow(frame.Get(), log);
    CLoggingHook oldest("oldest", log);
    CLoggingHook middle("middle", log);
    CLoggingHook newest("newest", log);
    oldest.Install(window);
    middle.Install(window);
    newest.Install(window);
    // This hook has a neighbour on both sides, so newest has to be linked to oldest.
    middle.Install(nullptr);
    EXPECT_EQ(&oldest, newest.GetNext());
    SendMotion(window);
    EXPECT_EQ((std::vector<std::string>{"newest", "oldest", "window"}), log);
    delete window;
}

TEST(CMsgHookTest, DestroyingTheWindowRemovesEveryHook)
{
    CTestFrame frame(100, 100);
    std::vector<std::string> log;
    auto* window = new CLoggingWindow(frame.Get(), log);
    CLoggingHook first("first", log);
    CLoggingHook second("second", log);
    first.Install(window);
    second.Install(window);
    // Both hooks are still installed and have to let go by themselves, because they outlive the
    // window.
    delete window;
    EXPECT_EQ(nullptr, first.GetWindow());
    EXPECT_EQ(nullptr, second.GetWindow());
    EXPECT_EQ(nullptr, Toolbox::CMsgHookMap::Get().Lookup(window));
    EXPECT_EQ((std::vector<std::string>{"destroyed"}), log) << "the window still sees its destruction";
}

TEST(CMsgHookTest, DestroyingAHookRemovesItFromItsWindow)
{
    CTestFrame frame(100, 100);
    std::vector<std::string> log;
    auto* window = new CLoggingWindow(frame.Get(), log);
    {
        CLoggingHook hook("hook", log);
        hook.Install(window);
    }
    // The hook has left its scope; a link left behind would send this event to a destroyed object.
    SendMotion(window);
    EXPECT_EQ((std::vector<std::string>{"window"}), log);
    EXPECT_EQ(nullptr, Toolbox::CMsgHookMap::Get().Lookup(window));
    delete window;
}

} // namespace
