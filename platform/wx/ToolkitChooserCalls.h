#pragma once

// The records of the system's file chooser that ChosenFilePaths reads, written from what the program needs
// of them, and the lookup of the chooser's calls in the toolkit the program runs on.

#include <dlfcn.h>

namespace Platform::Chooser
{

// A node of the toolkit's singly linked list.
struct CList
{
    void* data;
    CList* next;
};

// What a filter rule is asked about a file.
struct CFilterInfo
{
    int contains; // which of the names below are given (kFilterFilename, kFilterDisplayName)
    const char* filename;
    const char* uri;
    const char* displayName;
    const char* mimeType;
};
constexpr int kFilterFilename = 1 << 0;
constexpr int kFilterDisplayName = 1 << 2;

// The toolkit's call of that name, or null when the program runs on another toolkit.
template <typename F> F FindCall(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

} // namespace Platform::Chooser
