/*
 * Picks a string literal for the status code, so what() allocates nothing even when memory has run
 * out.
 */
#include "platform/CComError.h"

namespace Platform
{

const char* CComError::what() const noexcept
{
    switch (m_code)
    {
    case kEOutOfMemory:
        return "Out of memory.";
    case kEInvalidArg:
        return "Invalid argument.";
    default:
        return "Unexpected error.";
    }
}

} // namespace Platform
