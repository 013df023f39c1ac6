#pragma once

#include <cstddef>
#include <string>

struct CMeshFileData;
struct PlyHeader;

namespace Toolbox
{
class CTextScanner;
}

// Decodes the body of an ASCII PLY file described by header: one record per line (blank lines are
// skipped), values separated by runs of blanks or tabs.
// In:  header - parsed by ParsePlyHeader with the ascii format; scanner - positioned after the
//      "end_header" line; bodySize - the bytes from there to the end; name - the file name for messages.
// Out: data - as DecodePlyBinaryBody gives it; unchanged on failure. error - one sentence naming the file,
//      the line and what was expected, on failure.
// Before anything is allocated the counts of the header are checked against the bytes present, each
// value taking at least two characters (itself and a separator). Values beyond those a record needs are
// ignored; records of other elements are skipped a line each. Returns false when a line ends before its
// record does, a value is not a number (a list length or vertex index not a whole number), a list length
// is negative, a face uses a vertex outside 0 .. vertex count - 1 or the text ends early.
bool DecodePlyAsciiBody(const PlyHeader& header, Toolbox::CTextScanner& scanner, std::size_t bodySize,
                        const std::string& name, CMeshFileData& data, std::string& error);
