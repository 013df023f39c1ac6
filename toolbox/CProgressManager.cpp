/*
 * Forwards each report to its callback with that callback's own user data, if one is set.
 */
#include "toolbox/CProgressManager.h"

bool CProgressManager::SetProgress(int step, int total) const
{
    return m_progressCallback ? m_progressCallback(step, total, m_progressUserData) : true;
}

bool CProgressManager::SetText(const char* text) const
{
    return m_messageCallback ? m_messageCallback(text, m_messageUserData) : true;
}
