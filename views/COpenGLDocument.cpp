/*
 * Registers the OpenGL document base with wxWidgets' run-time class information.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/COpenGLDocument.h"

namespace OpenGL
{

wxIMPLEMENT_DYNAMIC_CLASS(COpenGLDocument, CQuorlCommonDocument);

} // namespace OpenGL
