#pragma once

#include <string>

namespace Toolbox
{
class CGenericFile;
}

// Holds a stream's lock for one scope under an operation's name. Release gives it back early (before a
// question to the user), Take takes it again under a new label; the destructor releases it when held.
class CDatabaseLock
{
public:
    // Takes the lock of stream, waiting without limit. label: the owner name, kept while held.
    CDatabaseLock(Toolbox::CGenericFile& stream, const char* label);
    ~CDatabaseLock();

    CDatabaseLock(const CDatabaseLock&) = delete;
    CDatabaseLock& operator=(const CDatabaseLock&) = delete;

    // Gives the lock back; nothing when it is not held.
    void Release();
    // Takes the lock again under label; nothing when it is held.
    void Take(const char* label);
    bool IsHeld() const { return m_held; }

private:
    Toolbox::CGenericFile& m_stream;
    bool m_held = false;
};
