// The program's entry point: wx creates the application object and runs it.
#include "frame/CTessorelApp.h"

wxIMPLEMENT_APP(CTessorelApp);
