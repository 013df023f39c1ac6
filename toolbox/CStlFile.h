#pragma once

#include "toolbox/CFile.h"
#include "toolbox/CProgressManager.h"

#include <string>

class CMesh;

// Stereolithography mesh files: read in ASCII and binary form, written in binary form with a colour in
// the 16-bit attribute word of each facet. STL stores every facet with its own corners; the reader welds
// corners at exactly one position into one vertex, so a mesh read from STL is joined as its surface is.
// Reader and writer work on any stream.
//
// Written file, numbers in the stream's byte order: an 80-byte header holding kStlCommonLayoutText padded
// with blanks; the triangle count (int32); per triangle the normal (b - a) x (c - a) (not normalised), the
// corners a, b, c (12 float32 in all) and the colour word. For a coloured mesh the word has the common
// layout 0x8000 | red << 10 | green << 5 | blue, each channel the mean of the corners' colours reduced to
// 5 bits (trunc(clamp(m / 255 * 31 + 0.5, 0, 31))); for a mesh that is not coloured it is 0 (no colour).
class CStlFile : public Toolbox::CFile
{
public:
    // A closed file with empty names.
    CStlFile();
    ~CStlFile() override;

    // Writes the mesh as binary STL at the stream's position, staged in a memory file unless the stream
    // is one. Triangles with a corner that is not a valid vertex index are left out. buffered and progress
    // are not used.
    // Out: error - "<name>: ..." on failure. Returns false, writing nothing, for a mesh without (valid)
    // triangles, whose vertices STL cannot hold (Read refuses a file without facets), and when a write
    // failed.
    static bool Write(Toolbox::CGenericFile& file, const CMesh& mesh, bool buffered,
                      const CProgressManager& progress, std::string& error);

    // Replaces the mesh's content with the STL data from the stream's position to its end (see DecodeStl
    // for how binary and ASCII are told apart and how colours are read), marks it coloured and runs
    // CMesh::Update without progress. Binary numbers are read in the stream's byte order. buffered and
    // progress are not used.
    // Out: mesh - unchanged on failure. error - on failure one sentence naming the file (the stream's
    //      file name, or "STL data"), the place and what was expected; empty on success.
    // Returns false for a file without facets, a truncated binary file, a malformed ASCII file or a stream
    // that cannot be read.
    static bool Read(Toolbox::CGenericFile& file, CMesh& mesh, bool buffered,
                     const CProgressManager& progress, std::string& error);

    // Writes the mesh to path through a temporary file beside it that replaces path only when all went
    // well. Out: error - on failure. Returns false, before any file is touched, for a mesh without
    // triangles (see Write), and when the file cannot be created, written or renamed.
    bool Save(const std::string& path, const CMesh& mesh, const CProgressManager& progress,
              std::string& error);

    // Empties the names, reads path and on success records the file name and directory of path.
    // Out: mesh - unchanged on failure; error - as Read. Returns false when the file cannot be opened or
    // read.
    // Neither Load nor Read brings in positions that are not finite (beyond single precision included):
    // such vertices are left out with the triangles that use them, and the note in error says how many
    // (DropNonFiniteGeometry); a file with no finite vertex is refused. Write and Save refuse such a mesh.
    bool Load(const std::string& path, CMesh& mesh, const CProgressManager& progress, std::string& error);

    // Name and extension of the file last loaded; empty until a Load succeeds.
    const std::string& GetFileName() const { return m_fileName; }
    // Directory of that file, ending in its separator.
    const std::string& GetDirectory() const { return m_directory; }

private:
    std::string m_fileName;
    std::string m_directory;
};
