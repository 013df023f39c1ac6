#pragma once

// The item records of the project database; included by CModelDatabase.h.

#include "project/CModelDatabase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Toolbox
{
class CCompressedBuffer;
class CGenericFile;
} // namespace Toolbox

// One item of the project: the fields of its 116-byte header, where its payload lies in the file and
// whether the header on disk is out of date (dirty). Groups, holes and plain records carry no payload.
class CModelDatabase::CDataItem
{
public:
    // Name empty, reserved size, payload offset and dirty 0.
    CDataItem(int id, int type, int parent);
    virtual ~CDataItem();

    CDataItem(const CDataItem&) = delete;
    CDataItem& operator=(const CDataItem&) = delete;

    // Reads the payload at the stream's position (the payload offset), never more than the reserved size.
    // headerOnly: only what the item list needs (a file item's file name). The base reads nothing: true.
    virtual bool ReadData(Toolbox::CGenericFile& stream, bool headerOnly);
    // Writes the payload at the stream's position; freeAfterwards frees what was held for it. Base: true.
    virtual bool WriteData(Toolbox::CGenericFile& stream, bool freeAfterwards);
    // The stored file's name (file items); empty for the others.
    virtual const std::string& GetFileName() const;

    // Writes id, type, the name field (first 99 characters, zero-filled to 100), parent and reserved size
    // at the database's current position. Clears the dirty flag only when every write succeeded.
    bool WriteHeader(CModelDatabase& database);
    // The 116 bytes that WriteHeader writes, in the given byte order, appended to image.
    bool MakeHeaderImage(Toolbox::CMemoryFile& image, bool littleEndian) const;
    // The part of name that the 100-byte name field holds: at most 99 bytes, cut at a UTF-8 character
    // boundary.
    static std::string FitName(const std::string& name);

    int GetId() const { return m_id; }
    int GetType() const { return m_type; }
    const std::string& GetName() const { return m_name; }
    int GetParent() const { return m_parent; }
    unsigned GetReservedSize() const { return m_reservedSize; }
    long GetPayloadOffset() const { return m_payloadOffset; }
    long GetHeaderOffset() const { return m_payloadOffset - kItemHeaderSize; }
    bool IsDirty() const { return m_dirty; }
    // How often this session stored a payload into the item (SetFileData); 0 after the file was read.
    unsigned GetPayloadWrites() const { return m_payloadWrites; }
    // Where the record stands in its database's list, given when it was put there: a record later in the
    // list has a larger value.
    std::uint64_t GetListOrder() const { return m_listOrder; }

    // The setters mark the record dirty when the value changes; a record in a database's list is found
    // by its new name and parent at once.
    // The name kept is what the name field holds (FitName), so that the item is called in this session
    // what it is called once the file is opened again.
    void SetName(const std::string& name);
    void SetParent(int parent);
    void SetReservedSize(unsigned size);
    void SetPayloadOffset(long offset);
    void SetDirty(bool dirty);

protected:
    friend class CModelDatabase;
    friend class CModelDatabase::CItemIndex;

    int m_id;
    int m_type;
    std::string m_name;
    int m_parent;
    unsigned m_reservedSize = 0;
    long m_payloadOffset = 0;
    bool m_dirty = false;
    unsigned m_payloadWrites = 0;
    // While the record is in a database's list: its place there (a record later in the list has a
    // larger value) and the index that finds it (null otherwise).
    std::uint64_t m_listOrder = 0;
    CItemIndex* m_index = nullptr;
};

// Free room left by a deleted or moved item, named "[deleted] %d bytes".
class CModelDatabase::CHole : public CDataItem
{
public:
    CHole(int id, unsigned size);
    // The name a hole of this size carries.
    static std::string MakeName(unsigned size);
    // Sets the reserved size and the name that goes with it.
    void Resize(unsigned size);
    // Whether the file holds a hole's header at this hole's offset (read so, or written since it was made).
    // Until then the file still holds the item whose room this was: the room is neither merged nor reused.
    bool IsOnDisk() const { return m_onDisk; }
    void SetOnDisk(bool onDisk) { m_onDisk = onDisk; }

private:
    bool m_onDisk = false;
};

// A folder of the project tree.
class CModelDatabase::CGroup : public CDataItem
{
public:
    CGroup(int id, int parent);
};

// An item holding a stored file: its file name and, while it is read or written, the compressed data.
class CModelDatabase::CFileData : public CDataItem
{
public:
    CFileData(int id, int type, int parent);
    ~CFileData() override;

    // Reads the file name and, unless headerOnly, the compressed record into the buffer. A region too
    // short for the name (a points item of size 0) gives an empty name; nothing beyond the reserved size
    // is read. False when the region holds no complete name or compressed record.
    bool ReadData(Toolbox::CGenericFile& stream, bool headerOnly) override;
    // Writes the file name and the compressed record (none held: lengths 0); frees it when asked.
    bool WriteData(Toolbox::CGenericFile& stream, bool freeAfterwards) override;
    const std::string& GetFileName() const override { return m_fileName; }
    void SetFileName(const std::string& name) { m_fileName = name; }

    // The compressed data held, made on first use; FreeBuffer drops it.
    Toolbox::CCompressedBuffer& GetBuffer();
    bool HasBuffer() const { return m_buffer != nullptr; }
    void FreeBuffer();

private:
    std::string m_fileName;
    std::unique_ptr<Toolbox::CCompressedBuffer> m_buffer;
};

// A specimen's mesh, stored as PLY bytes.
class CModelDatabase::CModelData : public CFileData
{
public:
    CModelData(int id, int parent) : CFileData(id, kTypeModel, parent) {}
};

// A point set; it stores nothing itself, its landmarks live in its ".corr" child.
class CModelDatabase::CPointsData : public CFileData
{
public:
    CPointsData(int id, int parent) : CFileData(id, kTypePoints, parent) {}
};

// A file attached to an item (".corr" landmark data, ".color" colour sets, ...).
class CModelDatabase::CDocumentData : public CFileData
{
public:
    CDocumentData(int id, int parent) : CFileData(id, kTypeDocument, parent) {}
};

// An evolutionary tree file.
class CModelDatabase::CTreeData : public CFileData
{
public:
    CTreeData(int id, int parent) : CFileData(id, kTypeTree, parent) {}
};
