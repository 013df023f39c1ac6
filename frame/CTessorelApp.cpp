#include "frame/CTessorelApp.h"

#include "platform/Reporter.h"
#include "platform/wx/WxPlatform.h"

#include <gsl/gsl_errno.h>


bool CTessorelApp::OnInit()
{
    if (!wxApp::OnInit())
        return false;
    gsl_set_error_handler_off();
    SetAppName("Tessorel");
    SetVendorName("Osvo");
    Platform::SetApplicationTitle("Tessorel");
    Platform::InstallWxPlatform();

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Tessorel", wxDefaultPosition, wxSize(1024, 768));
    SetTopWindow(frame);
    frame->Show();
    return true;
}

int CTessorelApp::OnExit()
{
    Platform::UninstallWxPlatform();
    return wxApp::OnExit();
}
