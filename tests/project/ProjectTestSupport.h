#pragma once

// Helpers of the project tests: temporary folders, payload streams, project files spelled out byte by
// byte from the layout, and small projects made through the database.

#include "project/CImportQuestions.h"
#include "project/CModelDatabase.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ProjectTest
{

using StreamTest::ReadRawFile;
using StreamTest::TempFolder;
using StreamTest::WriteRawFile;
using Bytes = std::vector<unsigned char>;

// A memory file holding text, standing at its end (as SetFileData and the imports expect).
void FillStream(Toolbox::CMemoryFile& stream, const std::string& text);

// The stored file of an item as text; "<unreadable>" when GetFileData fails.
std::string ReadPayload(CModelDatabase& database, int id);

// Bytes of a landmark data stream of an empty landmark set.
std::string EmptyLandmarkStream();

// Imports a model named name with the given mesh bytes and landmark bytes, asking nothing.
// Returns the model's id (0 on failure).
int AddModel(CModelDatabase& database, const std::string& name, const std::string& meshBytes, int parent = 0,
             const std::string& landmarkBytes = EmptyLandmarkStream());

// A document item with the given stored bytes in room of exactly their size. Returns its id (0 on
// failure).
int AddStoredDocument(CModelDatabase& database, const std::string& fileName, const std::string& bytes,
                      int parent = 0);

// Little-endian project file bytes assembled field by field.
class FileBytes
{
public:
    FileBytes& U32(std::uint32_t v);
    FileBytes& I32(int v) { return U32(static_cast<std::uint32_t>(v)); }
    FileBytes& Raw(const std::string& bytes);
    FileBytes& Zeros(std::size_t n);
    // A 100-byte name field: the first 99 characters, zero-filled.
    FileBytes& NameField(const std::string& name);
    // The file header: mark, version 256, name field, item count.
    FileBytes& Header(const std::string& name, unsigned count, unsigned version = 256);
    // An item header: id, type, name field, parent, reserved size.
    FileBytes& Item(int id, int type, const std::string& name, int parent, int reservedSize);
    // A file payload: file name, compressed record of data (zlib level 1), zeros up to reservedSize.
    FileBytes& FilePayload(const std::string& fileName, const std::string& data, std::size_t reservedSize);
    // Length of FilePayload's used part for these inputs.
    static std::size_t PayloadLength(const std::string& fileName, const std::string& data);

    const Bytes& Get() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }

private:
    Bytes m_bytes;
};

// Compressed with zlib at level 1, as the project stores payloads.
std::string Compress(const std::string& data);

// Writes bytes to path and opens it for update. Returns whether opening succeeded; message receives
// Open's message.
bool OpenBytes(CModelDatabase& database, const std::string& path, const Bytes& bytes, std::string& message,
               int access = Toolbox::CGenericFile::kAccessReadWrite);

// Answers the overwrite question from a script of button names: "yes", "no", "yesall", "noall", "cancel".
// Records the texts asked and whether the database lock was held at the time.
class ScriptedQuestions
{
public:
    explicit ScriptedQuestions(CModelDatabase* database = nullptr) : m_database(database) {}

    // Questions that answer from the scripts, taking answers from their fronts (then "no" and cancel).
    CImportQuestions Make();
    std::vector<std::string> overwriteAnswers;
    std::vector<int> mergeAnswers;
    std::vector<std::string> asked;
    int askedWhileLocked = 0;

private:
    void NoteLock();
    CModelDatabase* m_database;
};

} // namespace ProjectTest
