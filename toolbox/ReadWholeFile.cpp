/*
 * Collects a file's bytes chunk by chunk in a local vector and hands them over only once the end
 * was reached without a read error.
 */
#include "toolbox/ReadWholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    if (path.empty())
    {
        error = "No file name was given to read.";
        return false;
    }
    // The deleter closes the file on every return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
    {
        error = path + ": cannot be opened for reading (" + std::strerror(errno) + ").";
        return false;
    }
    // Read in pieces until the end rather than trusting a size found by seeking.
    std::vector<std::uint8_t> content;
    std::uint8_t chunk[65536];
    for (;;)
    {
        // A short count means end or error, told apart after the loop. A file of exactly 65536
        // bytes takes a second read, which yields 0.
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        content.insert(content.end(), chunk, chunk + got);
        if (got < sizeof chunk)
            break;
    }
    if (std::ferror(file.get()))
    {
        error = path + ": reading failed after " + std::to_string(content.size()) + " bytes.";
        return false;
    }
    bytes = std::move(content);
    return true;
}
