#pragma once

#include <cstdint>
#include <span>
#include <string>

// The name of the k-th file of a name: path itself for k 1, else "<stem> (k)<extension>" beside it
// ("TPS_skull (2).ply").
std::string NumberedFileName(const std::string& path, int k);

// Writes bytes into a new file: at path when no entry of that name is there, else at the first free
// NumberedFileName(path, k), k from 2. An earlier file is never replaced, whoever owns it and whatever the
// folder's mode allows: the content is written first (into an unnamed file, or one under a temporary
// name) and then linked under the chosen name, which fails rather than replaces where that name was taken
// meanwhile. A reader never sees the file in part.
// Out: written - the path written; error - on failure, one sentence naming the file and the system's
//      reason (nothing is left behind then).
// Returns false when nothing could be written.
bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& written,
                  std::string& error);
