#pragma once

#include <string>
#include <vector>

// The program's command-line words as the system gave them, byte for byte. The toolkit turns them into
// text, which loses a word that is not UTF-8 (a file name from a zip made on Windows); main keeps them
// first.
namespace Platform
{

// Keeps argv[0..argc) (the program's name first). Call once, from main, before the toolkit starts.
void KeepProgramArguments(int argc, const char* const* argv);

// The words kept, the program's name first; empty when main kept none.
const std::vector<std::string>& GetProgramArguments();

} // namespace Platform
