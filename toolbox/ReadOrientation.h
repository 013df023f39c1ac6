#pragma once

#include <string>

struct CViewOrientation;

namespace Toolbox
{
class CGenericFile;
class CMemoryFile;
} // namespace Toolbox

// Reads an orientation record (see CViewOrientation) from the start of an open stream, for instance a
// memory file holding the ORIENTATION resource. The byte-order mark sets the stream's byte order; the
// version is read and not checked.
// In:  file - an open stream; it is first rewound to its start.
// Out: orientation - the size and matrices; unchanged on failure.
//      extra - null, or a memory file that receives the n extra bytes at the start of its buffer (grown to
//      at least n bytes; its cursor does not move); unchanged on failure. Without it the extra bytes are
//      left unread.
//      error - on failure, a sentence (lower-case first, for a file name to be put before it) saying
//      where the record ends or what is wrong.
// Returns false when the stream cannot be rewound, the record ends before its last field or before the n
// extra bytes, n is negative, or the memory file cannot grow.
bool ReadOrientation(Toolbox::CGenericFile& file, CViewOrientation& orientation, Toolbox::CMemoryFile* extra,
                     std::string& error);
