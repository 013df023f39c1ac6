#pragma once

#include "views/CQuorlCommonDocument.h"

namespace OpenGL
{

// The document base of the OpenGL documents (mesh, tree); it adds nothing to the common document.
class COpenGLDocument : public CQuorlCommonDocument
{
public:
    COpenGLDocument() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(COpenGLDocument);
};

} // namespace OpenGL
