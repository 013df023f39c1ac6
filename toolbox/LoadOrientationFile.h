#pragma once

#include <string>

struct CViewOrientation;

namespace Toolbox
{
class CMemoryFile;
}

// Reads an orientation file (".ori") with ReadOrientation.
// In:  path - the file.
// Out: orientation, extra - as ReadOrientation; unchanged on failure.
//      error - on failure, one sentence naming the file and what is wrong.
// Returns false when the path is empty, the file cannot be opened, or ReadOrientation fails.
bool LoadOrientationFile(const std::string& path, CViewOrientation& orientation, Toolbox::CMemoryFile* extra,
                         std::string& error);
