#pragma once

#include <string>

// Makes the folder an export writes into, or says why it cannot: no folder given (the export would write
// into the folder the program was started in, which the user never named), a path not from the root, a
// file in the folder's place, a folder that cannot be made or written into. The folder is named as the
// user reads it (a name that is not UTF-8 read as Windows-1252).
// In:  folder - the path as the file system names it (any bytes), with or without the closing '/'.
// Returns the refusal, one paragraph; empty when the folder exists (made now if needed) and can be written.
std::string WhyExportFolderUnusable(const std::string& folder);
