#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The contents of a spin-image text file: count, rows and columns, then count x rows x columns values
// (image 0 row 0, image 0 row 1, ..., image 1 ...), separated by any white space.
struct SpinImageFileContents
{
    unsigned count = 0;
    unsigned rows = 0;
    unsigned columns = 0;
    std::vector<float> values; // count * rows * columns, image after image
};

// Parses the text of a spin-image file and checks it against what the reader expects: count equal to
// expectedCount, rows and columns equal to width, every value a finite decimal number, nothing after
// the last value. The value count is checked against the text's length before anything is allocated.
// Out: contents - replaced on success, untouched on failure; why - the reason on failure.
// Uses only the standard library, so the fuzz target can build it alone.
bool ParseSpinImageText(std::string_view text, unsigned expectedCount, unsigned width,
                        SpinImageFileContents& contents, std::string& why);

// Reads and parses the file at path as ParseSpinImageText does.
// Out: why - "cannot be opened" or the parser's reason on failure.
bool ReadSpinImageFile(const std::string& path, unsigned expectedCount, unsigned width,
                       SpinImageFileContents& contents, std::string& why);
