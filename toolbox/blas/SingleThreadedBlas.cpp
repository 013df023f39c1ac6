// Compiled into every program and plug-in that links the BLAS (see TessorelDependencies.cmake): at load,
// before main, OpenBLAS is told to run every call on the calling thread. Our own worker threads supply the
// parallelism, so the library's threads would only compete with them for the cores; and a call's result
// then does not depend on how many threads the library would split it over.

extern "C" void openblas_set_num_threads(int threads);

namespace
{

[[gnu::constructor]] void RunBlasOnCallingThread()
{
    openblas_set_num_threads(1);
}

} // namespace
