// The program's entry point: the command line is kept as the system gave it, then wx creates the
// application object and runs it.
#include "frame/CTessorelApp.h"
#include "platform/PassiveThreadWait.h"
#include "platform/ProgramArguments.h"

TESSOREL_PASSIVE_THREAD_WAIT;

wxIMPLEMENT_APP_NO_MAIN(CTessorelApp);

int main(int argc, char** argv)
{
    Platform::KeepProgramArguments(argc, argv);
    return wxEntry(argc, argv);
}
