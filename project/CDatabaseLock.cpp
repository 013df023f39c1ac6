/*
 * Pairs Lock and Unlock on one stream through m_held, which keeps Lock's answer, so Unlock runs
 * only after a successful Lock.
 */
#include "project/CDatabaseLock.h"

#include "toolbox/CGenericFile.h"

CDatabaseLock::CDatabaseLock(Toolbox::CGenericFile& stream, const char* label) : m_stream(stream)
{
    Take(label);
}

CDatabaseLock::~CDatabaseLock()
{
    Release();
}

void CDatabaseLock::Release()
{
    if (m_held)
    {
        m_stream.Unlock();
        m_held = false;
    }
}

void CDatabaseLock::Take(const char* label)
{
    if (!m_held)
        m_held = m_stream.Lock(label, false);
}
