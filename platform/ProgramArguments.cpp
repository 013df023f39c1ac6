/*
 * Holds one process-wide copy of the command-line words, which readers get by reference.
 */
#include "platform/ProgramArguments.h"

namespace
{

std::vector<std::string>& Kept()
{
    static std::vector<std::string> words;
    return words;
}

} // namespace

namespace Platform
{

void KeepProgramArguments(int argc, const char* const* argv)
{
    std::vector<std::string> words;
    // A null word ends the copy before argc does, and a null argv leaves the list empty.
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
        words.emplace_back(argv[i]);
    Kept() = std::move(words);
}

const std::vector<std::string>& GetProgramArguments()
{
    return Kept();
}

} // namespace Platform
