#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

// The application object: installs the platform layer, switches GSL's aborting error handler off and
// shows the main window.
class CTessorelApp : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;
};

wxDECLARE_APP(CTessorelApp);
