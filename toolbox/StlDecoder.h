#pragma once

#include <cstddef>
#include <string>

struct CMeshFileData;

// The colour of STL vertices whose facet and header give none.
constexpr unsigned char kStlDefaultColor = 225;

// Bytes of the binary STL header and of one binary facet record.
constexpr std::size_t kStlHeaderSize = 80;
constexpr std::size_t kStlFacetSize = 50;

// The text at the start of the headers that earlier versions of CStlFile wrote. A header holding it has
// red in bits 0-4 of the facet colour words, as one holding a colour key has.
inline constexpr char kStlWriterText[] = "Created Using Pembrick's STL Interface";

// The text at the start of the headers that CStlFile writes now: the colour words have the common layout
// (red in bits 10-14, blue in bits 0-4), which other programs read. It holds no colour key and does not
// begin with kStlWriterText, so the reader takes it as the common layout.
inline constexpr char kStlCommonLayoutText[] = "Created by Pembrick's STL Interface, common colour layout";

// Decodes an STL file, binary or ASCII. The data is binary when it is at least 84 bytes long and its
// size is exactly 84 + 50 N for the facet count N at byte 80, whatever its header says. Otherwise text
// that begins with "solid" is read as ASCII (falling back to binary when it is no valid ASCII STL and
// holds a zero byte, which text does not); anything else is binary.
//
// Every facet gives one triangle. Its corners are welded: corners at exactly one position (as
// WeldCoincidentVertices compares them) are one vertex, numbered in the order of their first facet, so
// the surface is joined as the scan is. Binary colours: a colour key "COLOR=" (any case)
// at header position 0 .. 70 gives the default colour in the three bytes after it, otherwise the default
// is kStlDefaultColor; a facet colour word with bit 15 set holds three 5-bit channels (bits 0-4, 5-9,
// 10-14) that are red, green, blue when the header holds the colour key or kStlWriterText, and blue,
// green, red otherwise; each 5-bit value v becomes the byte trunc(v * 255 / 31); a vertex gets the mean of
// the colours of the facet corners welded into it. ASCII facets take the default colour.
// In:  bytes, size - the file; littleEndian - the byte order of the binary numbers; name - for messages.
// Out: data - vertices, one colour per vertex, triangles; unchanged on failure. error - "<name>: ..." on
//      failure.
// Returns false for data that holds no facet (no mesh), binary data shorter than its facet count needs (the
// message says after which facet it ends), data too short for a binary header, or ASCII text that breaks the
// solid / facet normal / outer loop / vertex x3 / endloop / endfacet / endsolid structure or holds a value
// that is not a number. Text that ends after one or more complete facets without "endsolid" is read, as other
// readers do. Binary bytes after the announced facets are ignored.
bool DecodeStl(const unsigned char* bytes, std::size_t size, bool littleEndian, const std::string& name,
               CMeshFileData& data, std::string& error);
