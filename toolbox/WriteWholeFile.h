#pragma once

#include <cstdint>
#include <span>
#include <string>

// Replaces a file's content as a whole: the bytes go to a new temporary file beside the target, which is
// renamed over the target only when everything was written. An interrupted or failed write leaves the
// target as it was.
// In:  path - the target file; bytes - its new content.
// Out: error - on failure, one sentence naming the file and what went wrong.
// Returns false when the path is empty, the temporary file cannot be created or written, or the rename
// fails; the temporary file is then removed.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);
