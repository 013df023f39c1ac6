#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/COpenGLDocument.h"

namespace OpenGL
{

wxIMPLEMENT_DYNAMIC_CLASS(COpenGLDocument, CQuorlCommonDocument);

} // namespace OpenGL
