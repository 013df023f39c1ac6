#pragma once

// A seeded stream of random user actions for the project window's soak test. Every action draws the same
// values from the generator whatever the program's state, so one seed always gives the same actions in the
// same order; the test maps the drawn values onto what the window offers at that moment (the shown panes,
// the enabled controls of a dialog, the rows of a list).
#include <wx/defs.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

enum class SoakKind
{
    Click,         // a button press and release in a pane, maybe a double-click
    Drag,          // press, moves, release
    Wheel,         // the mouse wheel over a pane
    Key,           // a key pressed in a pane
    Command,       // a menu or toolbar command of the project window
    DialogControl, // a control of the correspondence, edit-primitives or opacity dialog (opened first)
    Slider,        // the morph slider moved
    CaptionButton, // button A, B or C over the panes
    Save,          // File Save
    LoadInto,      // a specimen loaded into pane A or B from the project tree
    Reopen         // the project closed and opened again, both specimens loaded
};

struct CSoakAction
{
    SoakKind kind = SoakKind::Click;
    int pane = 0;                                     // 0 A, 1 B, 2 C; for LoadInto the target pane (0 or 1)
    float x0 = 0.5f, y0 = 0.5f, x1 = 0.5f, y1 = 0.5f; // fractions of the pane's client size
    bool shift = false;
    bool control = false;
    bool right = false;
    bool doubleClick = false;
    int steps = 0;           // drag moves; wheel rotation sign
    int key = 0;             // key code
    int command = 0;         // command id
    int dialog = 0;          // 0 correspondences, 1 edit primitives, 2 opacity
    std::uint32_t pick = 0;  // which control, model or list row, modulo what is there
    std::uint32_t value = 0; // row, text or value choice
    int answer = 0;          // how a message or modal dialog shown during the action is answered

    std::string Describe() const
    {
        static const char* const kNames[] = {"click",  "drag",   "wheel", "key",  "command", "dialog",
                                             "slider", "button", "save",  "load", "reopen"};
        static const char* const kPanes[] = {"A", "B", "C"};
        std::ostringstream text;
        text << kNames[static_cast<int>(kind)];
        switch (kind)
        {
        case SoakKind::Click:
        case SoakKind::Drag:
        case SoakKind::Wheel:
            text << " " << kPanes[pane] << " (" << x0 << "," << y0 << ")";
            if (kind == SoakKind::Drag)
                text << "->(" << x1 << "," << y1 << ") in " << steps;
            if (kind == SoakKind::Wheel)
                text << " by " << steps;
            text << (shift ? " shift" : "") << (control ? " ctrl" : "") << (right ? " right" : "")
                 << (doubleClick ? " double" : "");
            break;
        case SoakKind::Key:
            text << " " << kPanes[pane] << " code " << key;
            break;
        case SoakKind::Command:
            text << " " << command;
            break;
        case SoakKind::DialogControl:
            text << " " << dialog << " control " << pick << " value " << value;
            break;
        case SoakKind::Slider:
            text << " " << value;
            break;
        case SoakKind::CaptionButton:
            text << " " << kPanes[pane];
            break;
        case SoakKind::LoadInto:
            text << " model " << pick << " into " << kPanes[pane];
            break;
        default:
            break;
        }
        text << " answer " << answer;
        return text.str();
    }
};

class CSoakActionGenerator
{
public:
    explicit CSoakActionGenerator(std::uint32_t seed, std::vector<int> commands)
        : m_random(seed), m_commands(std::move(commands))
    {
    }

    // The next action of the stream.
    CSoakAction Next()
    {
        // Weights per thousand, in the order of SoakKind.
        static const int kWeights[] = {220, 140, 30, 80, 250, 150, 40, 30, 40, 17, 3};
        int roll = Uniform(1000);
        int kind = 0;
        while (roll >= kWeights[kind])
            roll -= kWeights[kind++];
        CSoakAction action;
        action.kind = static_cast<SoakKind>(kind);
        // The same draws for every kind keep the stream independent of what the actions turn out to be.
        action.pane = Uniform(3);
        action.x0 = Position();
        action.y0 = Position();
        action.x1 = Position();
        action.y1 = Position();
        action.shift = Uniform(10) < 7;
        action.control = Uniform(10) == 0;
        action.right = Uniform(8) == 0;
        action.doubleClick = Uniform(8) == 0;
        action.steps = 1 + Uniform(12);
        static const int kKeys[] = {WXK_UP,     WXK_DOWN, WXK_LEFT,  WXK_RIGHT, '+', '-',        '_',    '=',
                                    WXK_DELETE, WXK_BACK, WXK_SPACE, 'A',       'z', WXK_ESCAPE, WXK_TAB};
        action.key = kKeys[Uniform(static_cast<int>(std::size(kKeys)))];
        action.command = m_commands[static_cast<std::size_t>(Uniform(static_cast<int>(m_commands.size())))];
        action.dialog = Uniform(3);
        action.pick = static_cast<std::uint32_t>(m_random());
        action.value = static_cast<std::uint32_t>(m_random());
        action.answer = Uniform(4);
        if (action.kind == SoakKind::Slider)
            action.value %= 101;
        if (action.kind == SoakKind::LoadInto)
            action.pane %= 2;
        if (action.kind == SoakKind::Wheel)
            action.steps = action.steps % 2 == 0 ? 120 : -120;
        return action;
    }

private:
    int Uniform(int n) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(n)); }

    // Mostly over the middle of a pane, where the specimen is; now and then anywhere.
    float Position()
    {
        const float spread = Uniform(5) == 0 ? 0.5f : 0.25f;
        const float u = static_cast<float>(m_random() % 10001u) / 10000.0f;
        return 0.5f + spread * (2.0f * u - 1.0f);
    }

    std::mt19937 m_random;
    std::vector<int> m_commands;
};
