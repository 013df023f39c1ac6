#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

// Replaces a file's content as a whole: the bytes go to a new temporary file beside the target, which is
// renamed over the target only when everything was written. An interrupted or failed write leaves the
// target as it was. The temporary file has no name while it is written (where the file system allows
// it), so a process killed in the middle leaves nothing behind; it gets a name ("target.tmpN", the first
// free N) only for the rename.
// In:  path - the target file; bytes - its new content.
// Out: error - on failure, one sentence naming the file and what went wrong.
// Returns false when the path is empty, the temporary file cannot be created or written, or the rename
// fails; the temporary file is then removed.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

// The same for content written by write into the temporary file (from its start; write may be called a
// second time, from the start again, when the unnamed file cannot be given a name). write answers false
// and sets its error when it could not produce the content; the target then stays as it was.
bool WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                    std::string& error);
