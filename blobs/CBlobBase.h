#pragma once

#include "toolbox/CFile.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}

// A blob file: a morph sequence of S steps times I items, each entry one record, plus one optional
// record per step (its extra info). Layout, every 32-bit value in the writer's byte order:
//   0 byte-order mark, 4 version (258 written), 8 kind, 12 S, 16 I,
//   20 the item offsets (step after step), then one extra-info offset per step, then the records in the
//   order they were written. An offset is absolute; 0 means the entry has not been written.
// Records are appended and flushed before the table entry that reaches them is rewritten, so a writer
// killed at any moment leaves a file whose listed entries are complete. Every count and offset read from
// a file is checked against the file's size; offsets past the end count as missing.
//
// ReadItem, WriteItem, ReadExtraInfo and WriteExtraInfo hold the blob's lock for the whole transfer and may
// be called from several threads; Open, OpenOrCreate, Close and the table operations are the owner's.
class CBlobBase
{
public:
    // Kind words of the file header.
    static constexpr int kKindNone = 0;
    static constexpr int kKindBlob = 1;
    static constexpr int kKindMesh = 2;
    static constexpr int kKindExtremal = 3;
    static constexpr int kKindSpanning = 4;
    static constexpr int kKindComposition = 5;

    static constexpr unsigned kVersion = 258;
    static constexpr std::uint32_t kHeaderSize = 20;

    // (step, item) pairs still to be written.
    using MissingList = std::vector<std::pair<int, int>>;

    // One entry's record. It reads and writes itself at the file's position; the base stores nothing and
    // answers true.
    class CBlobItem
    {
    public:
        virtual ~CBlobItem() = default;
        // A new, empty record of the same class, owned by the caller.
        virtual std::unique_ptr<CBlobItem> Create() const;
        // Reads the record at the file's position. False for a short or damaged record.
        virtual bool Read(Toolbox::CGenericFile& file);
        // Writes the record at the file's position.
        virtual bool Write(Toolbox::CGenericFile& file);
        // Makes this record the combination of a whole step's records (one per item, in item order).
        virtual bool Combine(const std::vector<CBlobItem*>& items);
    };

    // A record with a blending weight, 1.0 by default.
    class CWeightedBlobItem : public CBlobItem
    {
    public:
        float GetWeight() const { return m_weight; }
        void SetWeight(float weight) { m_weight = weight; }

    protected:
        float m_weight = 1.0f;
    };

    // A step's extra record; the base stores nothing and answers true.
    class CExtraInfo
    {
    public:
        virtual ~CExtraInfo() = default;
        virtual std::unique_ptr<CExtraInfo> Create() const;
        virtual bool Read(Toolbox::CGenericFile& file);
        virtual bool Write(Toolbox::CGenericFile& file);
    };

    // A closed blob of the given kind: counts 0, empty tables.
    explicit CBlobBase(int kind = kKindBlob);
    // Closes the blob.
    virtual ~CBlobBase();
    CBlobBase(const CBlobBase&) = delete;
    CBlobBase& operator=(const CBlobBase&) = delete;

    // A new closed blob of the same class and kind.
    virtual std::unique_ptr<CBlobBase> Create() const;

    // Opens an existing blob file for reading. False (and the file closed) when it cannot be opened, its
    // header or table is short, its kind is not this blob's, or its counts do not fit the file.
    virtual bool Open(const std::string& path);

    // Opens a blob file for appending, or creates it with the given counts (steps, items >= 0).
    // An existing file of this kind with these counts is kept; one with other counts or a damaged header
    // or table is replaced by an empty blob. A file of another kind is left untouched: false.
    // Out: missing - the (step, item) pairs still to be written, steps ascending, items ascending within.
    virtual bool OpenOrCreate(const std::string& path, int steps, int items, MissingList* missing);

    // Counts and table position to 0, tables emptied, file closed.
    virtual void Close();

    int GetKind() const { return m_kind; }
    virtual int GetStepCount() const { return m_steps; }
    virtual int GetItemCount() const { return m_items; }
    virtual bool IsOpen() const { return m_file.IsOpen(); }
    // A copy of the path of the blob's open file (of the main file for a spanning blob).
    std::string GetFileName() const { return m_file.GetPath(); }

    // Reads entry (step, item) into record; item -1 reads the whole step and combines its records into
    // record (a one-item step is read into record directly). An entry never written answers true and leaves
    // the record as it was. False, leaving the record unchanged, for an index outside the table or a read
    // that fails (for a whole step: any item's read).
    virtual bool ReadItem(int step, int item, CBlobItem& record);
    // Appends the record as entry (step, item) and records its offset. False for an index outside the
    // table, a failed write (the table unchanged), or a file that has grown past 2^32 - 1 bytes.
    virtual bool WriteItem(int step, int item, CBlobItem& record);
    // The same for a step's extra info.
    virtual bool ReadExtraInfo(int step, CExtraInfo& record);
    virtual bool WriteExtraInfo(int step, CExtraInfo& record);

    // Fills missing with every (step, item) not yet stored: a step without extra info is listed whole.
    virtual void ListMissingEntries(MissingList& missing);

    // Rewrites the offset table in place, leaving the position where it was.
    virtual bool SaveTable();
    // Writes or reads the offset table at the file's position.
    virtual bool WriteTable();
    virtual bool ReadTable();
    // Sizes both tables to the counts, all zero.
    virtual void ResizeTable();

    // A new blob of the class that the file's kind names, opened on path; null when the file cannot be
    // opened, names no known kind, or the blob's Open fails.
    // Out: error - on failure, one sentence naming the file and what is wrong.
    static std::unique_ptr<CBlobBase> OpenBlob(const std::string& path, std::string& error);
    static std::unique_ptr<CBlobBase> OpenBlob(const std::string& path);

    // Registers a blob class for OpenBlob: entries without the spanning flag are chosen by the file's kind,
    // entries with it by a spanning file's part kind. The registry keeps example.Create(). Call before
    // other threads start. Returns true.
    static bool RegisterBlobType(int kind, bool spanning, const CBlobBase& example);

protected:
    // Reads byte-order mark, version, kind and the two counts. False when a read fails.
    bool ReadHeader(int& kind);
    // Bytes in the open file (-1 when unknown); leaves the position.
    long FileSize();
    // True when the table of the current counts fits in size bytes after the header.
    bool TableFits(long size) const;
    bool CreateFile(const std::string& path, int steps, int items, MissingList* missing);
    bool IsEntry(int step, int item) const;
    bool ReadEntryAt(std::uint32_t offset, CBlobItem& record);
    bool ReadWholeStep(int step, CBlobItem& record);
    // Writes the record at the end and stores its offset in slot; false leaves the slot.
    template <typename Record> bool AppendRecord(Record& record, std::uint32_t& slot);

    int m_kind;
    int m_steps = 0;
    int m_items = 0;
    std::uint32_t m_tablePosition = 0;
    std::vector<std::uint32_t> m_itemOffsets; // step * items + item
    std::vector<std::uint32_t> m_extraOffsets;
    Toolbox::CFile m_file;
    std::mutex m_section;
};
