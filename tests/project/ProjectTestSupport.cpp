/*
 * Builds the inputs of the project tests and stands in for the user who answers import questions.
 * Some helpers add items through the database's own calls, while FileBytes lays out a project file
 * byte by byte, each call appending to the same buffer and returning the object, so the order of
 * calls is the order in the file. OpenBytes then writes such bytes to disk and opens them.
 */
#include "ProjectTestSupport.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CCrossMutex.h"

#include <zlib.h>

namespace ProjectTest
{

// The position is left after the last byte, as if the text had just been written.
void FillStream(Toolbox::CMemoryFile& stream, const std::string& text)
{
    stream.Assign(text.data(), text.size());
    stream.Seek(0, Toolbox::CGenericFile::kSeekEnd);
}

std::string ReadPayload(CModelDatabase& database, int id)
{
    Toolbox::CMemoryFile data;
    if (!database.GetFileData(id, data))
        return "<unreadable>";
    return std::string(reinterpret_cast<const char*>(data.GetBuffer()), data.GetSize());
}

std::string EmptyLandmarkStream()
{
    Toolbox::CMemoryFile stream;
    CLandmarkData().Write(stream);
    // Write leaves the position at the end of what it wrote, so Tell gives the length of the
    // stream.
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                       static_cast<std::size_t>(stream.Tell()));
}

// Returns the new item's id, or 0 when the import fails.
int AddModel(CModelDatabase& database, const std::string& name, const std::string& meshBytes, int parent,
             const std::string& landmarkBytes)
{
    Toolbox::CMemoryFile mesh;
    Toolbox::CMemoryFile landmarks;
    FillStream(mesh, meshBytes);
    FillStream(landmarks, landmarkBytes);
    CImportQuestions questions;
    int id = 0;
    if (!database.ImportModel(mesh, landmarks, name, ".ply", parent, questions, id))
        return 0;
    return id;
}

int AddStoredDocument(CModelDatabase& database, const std::string& fileName, const std::string& bytes,
                      int parent)
{
    int id = 0;
    // Room is reserved for exactly the payload as FileBytes would lay it out, with no spare bytes.
    const auto room = static_cast<unsigned>(FileBytes::PayloadLength(fileName, bytes));
    if (!database.AddDocument(fileName, parent, room, id))
        return 0;
    Toolbox::CMemoryFile source;
    FillStream(source, bytes);
    return database.SetFileData(id, source) ? id : 0;
}

FileBytes& FileBytes::U32(std::uint32_t v)
{
    // The lowest byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03
    // 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        m_bytes.push_back(static_cast<unsigned char>(v >> shift));
    return *this;
}

FileBytes& FileBytes::Raw(const std::string& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

FileBytes& FileBytes::Zeros(std::size_t n)
{
    m_bytes.insert(m_bytes.end(), n, 0);
    return *this;
}

FileBytes& FileBytes::NameField(const std::string& name)
{
    // The field always fills 100 bytes and ends in at least one zero: "study" is followed by 95
    // zeros, and a longer name is cut to 99 bytes.
    const std::string kept = name.substr(0, 99);
    Raw(kept);
    return Zeros(100 - kept.size());
}

FileBytes& FileBytes::Header(const std::string& name, unsigned count, unsigned version)
{
    m_bytes.insert(m_bytes.end(), {1, 2, 3, 4});
    U32(version);
    NameField(name);
    return U32(count);
}

FileBytes& FileBytes::Item(int id, int type, const std::string& name, int parent, int reservedSize)
{
    I32(id);
    U32(static_cast<std::uint32_t>(type));
    NameField(name);
    I32(parent);
    return I32(reservedSize);
}

std::string Compress(const std::string& data)
{
    // compressBound gives the worst-case size for the buffer; compress2 then puts the real size in
    // length, and the string is cut to it.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 1);
    out.resize(length);
    return out;
}

std::size_t FileBytes::PayloadLength(const std::string& fileName, const std::string& data)
{
    // Four bytes hold the name's length and eight hold the two data sizes. A five-letter name thus
    // takes 17 bytes before the compressed data.
    return 4 + fileName.size() + 8 + Compress(data).size();
}

FileBytes& FileBytes::FilePayload(const std::string& fileName, const std::string& data,
                                  std::size_t reservedSize)
{
    const std::string compressed = Compress(data);
    U32(static_cast<std::uint32_t>(fileName.size()));
    Raw(fileName);
    I32(static_cast<int>(compressed.size()));
    I32(static_cast<int>(data.size()));
    Raw(compressed);
    // The reserved size must be at least the payload length, as the unsigned subtraction would
    // otherwise wrap to a huge count. With 100 reserved and a payload of 40, 60 zeros follow.
    return Zeros(reservedSize - PayloadLength(fileName, data));
}

bool OpenBytes(CModelDatabase& database, const std::string& path, const Bytes& bytes, std::string& message,
               int access)
{
    WriteRawFile(path, bytes);
    return database.Open(path, access, message);
}

void ScriptedQuestions::NoteLock()
{
    // Counts questions put while the database's lock is held; without a database the check is
    // skipped.
    if (m_database && m_database->GetLock()->IsLocked())
        ++askedWhileLocked;
}

CImportQuestions ScriptedQuestions::Make()
{
    CImportQuestions questions;
    // The callbacks keep a pointer to this object, so it must outlive the questions it returns.
    questions.overwriteQuestion = [this](const std::string& first, const std::string& middle,
                                         const std::string& last, bool* yesToAll, bool* noToAll, bool* cancel)
    {
        NoteLock();
        asked.push_back(first + "|" + middle + "|" + last);
        std::string answer = "no";
        // Answers are used up from the front, one for each question, and an empty script means
        // "no".
        if (!overwriteAnswers.empty())
        {
            answer = overwriteAnswers.front();
            overwriteAnswers.erase(overwriteAnswers.begin());
        }
        *yesToAll = answer == "yesall";
        *noToAll = answer == "noall";
        *cancel = answer == "cancel";
        return answer == "yes" || answer == "yesall";
    };
    questions.mergeQuestion = [this](const std::string& text, int* answer)
    {
        NoteLock();
        asked.push_back(text);
        *answer = CImportQuestions::kMergeCancel;
        // With no scripted answer left, the cancel set above stands.
        if (!mergeAnswers.empty())
        {
            *answer = mergeAnswers.front();
            mergeAnswers.erase(mergeAnswers.begin());
        }
    };
    return questions;
}

} // namespace ProjectTest
