#pragma once

// A haptic input device. The program polls it when idle; the only device it makes is the null device
// (CHapticsNone), whose state is 0, so the views skip their haptic drawing.
class CHaptics
{
public:
    // In: state - the device state; 0 for every device the program makes.
    explicit CHaptics(int state = 0) : m_state(state) {}
    virtual ~CHaptics() = default;

    // Prepares the device; false when it cannot be used.
    virtual bool Init() { return true; }

    // True when the device answers.
    virtual bool IsAvailable() { return true; }

    // Polls the device once; called whenever the program falls idle.
    virtual void Update() = 0;

    // The state given at construction.
    int GetState() const { return m_state; }

private:
    int m_state;
};
