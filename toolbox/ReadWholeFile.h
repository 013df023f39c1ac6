#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads every byte of a file.
// In:  path - the file to read.
// Out: bytes - the file's content; unchanged on failure.
//      error - on failure, one sentence naming the file and what went wrong.
// Returns false when the path is empty, the file cannot be opened or a read fails.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
