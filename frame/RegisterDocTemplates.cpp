#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

#include "frame/RegisterDocTemplates.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "frame/CImageDocument.h"
#include "frame/CImageView.h"
#include "frame/CMultipleFilesDocTemplate.h"
#include "views/CPlyDocument.h"
#include "views/CPlyView.h"
#include "trees/ui/CTreeFileDocument.h"
#include "trees/ui/CTreeFileView.h"

// Each document class creates its own view and frame once it exists; until then a template has no view
// class and its document refuses to open.
void RegisterDocTemplates(wxDocManager& manager)
{
    new wxDocTemplate(&manager, "Tessorel files", "*.tess", wxEmptyString, "tess", "Tessorel",
                      "Tessorel View", wxCLASSINFO(CRegistrationDocument), wxCLASSINFO(CRegistrationView));
    new CMultipleFilesDocTemplate(&manager, "Model files", ".ply;.stl;.obj", "Ply", "Ply View",
                                  wxCLASSINFO(CPlyDocument), wxCLASSINFO(CPlyView));
    new wxDocTemplate(&manager, "Tree files", "*.tree", wxEmptyString, "tree", "Tree", "Tree View",
                      wxCLASSINFO(CTreeFileDocument), wxCLASSINFO(CTreeFileView));
    new CMultipleFilesDocTemplate(&manager, "Image files", ".bmp;.pbm;.ppm;.rgb", "Image", "Image View",
                                  wxCLASSINFO(CImageDocument), wxCLASSINFO(CImageView));
}
