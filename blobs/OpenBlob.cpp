/*
 * Opens a blob file as an object of the class that fits its contents. The header is read first for
 * the kind, the kind picks a class, and a fresh object of that class then opens the path itself.
 * Some kinds are built in; the others come from a registry that RegisterBlobType fills, so a type
 * has to be registered before a file of its kind can be opened.
 */
#include "blobs/CBlobBase.h"
#include "blobs/CCompositionSpanningBlob.h"
#include "blobs/CMeshSpanningBlob.h"

namespace
{
struct CRegistryEntry
{
    int kind;
    bool spanning;
    std::unique_ptr<CBlobBase> prototype;
};

std::vector<CRegistryEntry>& Registry()
{
    // Built on first use, so a type can register itself while globals of other source files are
    // still being initialised.
    static std::vector<CRegistryEntry> entries;
    return entries;
}

std::unique_ptr<CBlobBase> FromRegistry(int kind, bool spanning)
{
    for (const CRegistryEntry& entry : Registry())
    {
        // The first match wins: registering the same kind and spanning flag again leaves the
        // earlier entry in force.
        if (entry.kind == kind && entry.spanning == spanning)
            return entry.prototype->Create();
    }
    return nullptr;
}

// The blob class for a file's kind (and, for spanning files, its part kind).
std::unique_ptr<CBlobBase> MakeBlob(int kind, int partKind)
{
    switch (kind)
    {
    case CBlobBase::kKindBlob:
        return std::make_unique<CBlobBase>(CBlobBase::kKindBlob);
    case CBlobBase::kKindMesh:
        return std::make_unique<CMeshBlob>();
    case CBlobBase::kKindComposition:
        return std::make_unique<CCompositionBlob>();
    case CBlobBase::kKindSpanning:
        if (partKind == CBlobBase::kKindMesh)
            return std::make_unique<CMeshSpanningBlob>();
        if (partKind == CBlobBase::kKindComposition)
            return std::make_unique<CCompositionSpanningBlob>();
        // Looked up by part kind, since the file's own kind says only that it spans; the flag
        // keeps the entry apart from a plain one of that kind.
        return FromRegistry(partKind, true);
    case CBlobBase::kKindNone:
        return nullptr;
    default:
        return FromRegistry(kind, false);
    }
}
} // namespace

bool CBlobBase::RegisterBlobType(int kind, bool spanning, const CBlobBase& example)
{
    // Keeps an object made by Create, not example itself, so the caller's example need not outlive
    // the call.
    Registry().push_back({kind, spanning, example.Create()});
    return true;
}

std::unique_ptr<CBlobBase> CBlobBase::OpenBlob(const std::string& path, std::string& error)
{
    Toolbox::CFile file;
    if (!file.Open(path, Toolbox::CGenericFile::kAccessRead))
    {
        error = "The blob file \"" + path + "\" cannot be opened.";
        return nullptr;
    }
    int kind = 0;
    int partKind = 0;
    if (!file.ReadByteOrderMark() || !file.ReadVersion() || !file.ReadInt(&kind))
    {
        error = "\"" + path + "\" is no blob file: its header is cut short.";
        return nullptr;
    }
    // Only a spanning file has its second number read here. If that read fails, the part kind goes
    // back to 0 and the lookup decides.
    if (kind == kKindSpanning && !file.ReadInt(&partKind))
        partKind = 0;
    // The header handle is released before the blob object is given the same path to open.
    file.Close();
    std::unique_ptr<CBlobBase> blob = MakeBlob(kind, partKind);
    if (!blob)
    {
        error = "\"" + path + "\" holds a blob of kind " + std::to_string(kind) +
                (kind == kKindSpanning ? " with parts of kind " + std::to_string(partKind) : std::string()) +
                ", which this program does not know.";
        return nullptr;
    }
    if (!blob->Open(path))
    {
        error = "The blob file \"" + path + "\" is damaged: its counts, table or part files do not fit.";
        return nullptr;
    }
    return blob;
}

std::unique_ptr<CBlobBase> CBlobBase::OpenBlob(const std::string& path)
{
    std::string error;
    return OpenBlob(path, error);
}
