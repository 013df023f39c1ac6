// libFuzzer target for blob files: the input is opened as a blob of whatever kind it names (and, split
// after 32 bytes, as a spanning header with its first part file), and every entry and extra info is read
// into records holding a sentinel. A failed read must leave the sentinel; a mesh or record set that was
// read must write and read back to identical bytes.

#include "blobs/CCompositionBlob.h"
#include "blobs/CLandmarkRecordSet.h"
#include "blobs/CMeshBlob.h"
#include "blobs/CSpanningBlob.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace
{

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

constexpr int kMaxEntries = 64;

std::string Folder()
{
    static const std::string folder = []
    {
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(shm) + "/fuzz-blob-" + std::to_string(getpid()) + "-";
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file);
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// The bytes written so far (the file's size can exceed them: it grows in steps).
std::string Bytes(const Toolbox::CMemoryFile& file, long length)
{
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), std::size_t(length));
}

std::string Bytes(const Toolbox::CMemoryFile& file)
{
    return Bytes(file, file.Tell());
}

// A mesh item written, read back and written again gives the same bytes.
void CheckMeshRewrite(const CMesh& mesh, float weight)
{
    Toolbox::CMemoryFile first;
    first.SetVersion(258);
    CMeshBlob::CMeshItem source(nullptr, &mesh, weight);
    FUZZ_CHECK(source.Write(first));
    const long length = first.Tell();
    first.Seek(0, Toolbox::CGenericFile::kSeekSet);
    CMesh back;
    CMeshBlob::CMeshItem reader(&back, nullptr);
    FUZZ_CHECK(reader.Read(first));
    Toolbox::CMemoryFile second;
    second.SetVersion(258);
    CMeshBlob::CMeshItem again(nullptr, &back, reader.GetWeight());
    FUZZ_CHECK(again.Write(second));
    FUZZ_CHECK(Bytes(first, length) == Bytes(second));
}

void CheckRecordSetRewrite(const CLandmarkRecordSet& set)
{
    Toolbox::CMemoryFile first;
    FUZZ_CHECK(set.Save(first));
    const long length = first.Tell();
    first.Seek(0, Toolbox::CGenericFile::kSeekSet);
    CLandmarkRecordSet back;
    FUZZ_CHECK(back.Load(first));
    Toolbox::CMemoryFile second;
    FUZZ_CHECK(back.Save(second));
    FUZZ_CHECK(Bytes(first, length) == Bytes(second));
}

CMesh Sentinel()
{
    CMesh mesh;
    mesh.Allocate(1, 0);
    mesh.GetVertex(0) = Toolbox::CPoint<float>(7, 8, 9);
    return mesh;
}

bool IsSentinel(const CMesh& mesh)
{
    return mesh.GetVertexCount() == 1 && mesh.GetTriangleCount() == 0 && mesh.GetVertex(0).x == 7 &&
           mesh.GetVertex(0).z == 9;
}

void ReadMeshEntries(CBlobBase& blob)
{
    int entries = 0;
    for (int s = 0; s < blob.GetStepCount() && entries < kMaxEntries; ++s)
    {
        for (int j = -1; j < blob.GetItemCount() && entries < kMaxEntries; ++j, ++entries)
        {
            CMesh mesh = Sentinel();
            CMeshBlob::CMeshItem item(&mesh, nullptr);
            if (!blob.ReadItem(s, j, item))
                FUZZ_CHECK(IsSentinel(mesh) && item.GetWeight() == 1.0f);
            else if (!IsSentinel(mesh))
                CheckMeshRewrite(mesh, item.GetWeight());
        }
        CSimplePointSet points;
        points.AddPoint(Toolbox::CPoint<float>(1, 1, 1), false, 0);
        std::array<float, 3> centroid{5, 5, 5};
        float scale = 5;
        std::array<int, 4> frame{5, 5, 5, 5};
        CMeshBlob::CMeshExtraInfo info(CMeshBlob::CMeshExtraInfo::CData{&points, &centroid, &scale, &frame});
        if (!blob.ReadExtraInfo(s, info))
            FUZZ_CHECK(points.GetCount() == 1 && scale == 5 && frame[0] == 5 && centroid[2] == 5);
    }
}

void ReadCompositionEntries(CBlobBase& blob)
{
    int entries = 0;
    for (int s = 0; s < blob.GetStepCount() && entries < kMaxEntries; ++s)
    {
        for (int j = 0; j < blob.GetItemCount() && entries < kMaxEntries; ++j, ++entries)
        {
            CLandmarkRecordSet set;
            set.AppendRecord(CPointRecord{});
            CCompositionBlob::CCompItem item(&set, nullptr);
            if (!blob.ReadItem(s, j, item))
                FUZZ_CHECK(set.points.size() == 1 && set.images.empty());
            else
                CheckRecordSetRewrite(set);
        }
    }
}

void ReadEntries(CBlobBase& blob, int kind)
{
    if (kind == CBlobBase::kKindComposition)
        ReadCompositionEntries(blob);
    else
        ReadMeshEntries(blob);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Folder() + "a.blob";
    WriteFile(path, data, size);
    std::string error;
    if (auto blob = CBlobBase::OpenBlob(path, error))
        ReadEntries(*blob, blob->GetKind());
    else
        FUZZ_CHECK(!error.empty());
    // Each class on the same bytes, whatever kind they name.
    CBlobBase plain;
    if (plain.Open(path))
        ReadEntries(plain, CBlobBase::kKindBlob);
    CMeshBlob meshes;
    if (meshes.Open(path))
        ReadMeshEntries(meshes);
    CCompositionBlob sets;
    if (sets.Open(path))
        ReadCompositionEntries(sets);

    // A spanning header (the first 32 bytes) with its first part (the rest).
    if (size >= 32)
    {
        const std::string header = Folder() + "s.blob";
        WriteFile(header, data, 32);
        WriteFile(Folder() + "00.s.blob", data + 32, size - 32);
        CSpanningBlob<CMeshBlob> spanning;
        if (spanning.Open(header))
            ReadMeshEntries(spanning);
        CSpanningBlob<CCompositionBlob> spanningSets;
        if (spanningSets.Open(header))
            ReadCompositionEntries(spanningSets);
    }
    return 0;
}
