/*
 * Logs pending OpenGL errors in debug builds; a context must be current.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CheckGLError.h"

#include <GL/gl.h>

#include <set>

void CheckGLError(const char* where)
{
#ifndef NDEBUG
    // Kept for the whole run, so a repeated code is dropped even at another place.
    static std::set<GLenum> logged;
    for (int guard = 0; guard < 16; ++guard)
    {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (logged.insert(error).second)
            wxLogDebug("OpenGL error 0x%04x %s", static_cast<unsigned>(error), where);
    }
#else
    (void)where;
#endif
}
