// The program's entry point: wx creates the application object and runs it.
#include "frame/CTessorelApp.h"
#include "platform/PassiveThreadWait.h"

TESSOREL_PASSIVE_THREAD_WAIT;

wxIMPLEMENT_APP(CTessorelApp);
