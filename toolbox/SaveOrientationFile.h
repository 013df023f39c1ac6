#pragma once

#include <string>

struct CViewOrientation;

namespace Toolbox
{
class CMemoryFile;
}

// Writes an orientation file (".ori") in the machine's byte order: the byte-order mark, version 256,
// width, height, model-view and projection matrices, the extra length n and the extra bytes. The file is
// replaced as a whole (see WriteWholeFile).
// In:  path - the file; orientation - what to store;
//      extra - extra view state or null: n is its Tell() and its first n buffer bytes are stored;
//      without it n is 0 and the file is 148 bytes long.
// Out: error - on failure, one sentence naming the file and what went wrong.
// Returns false when the path is empty or the file cannot be written.
bool SaveOrientationFile(const std::string& path, const CViewOrientation& orientation,
                         const Toolbox::CMemoryFile* extra, std::string& error);
