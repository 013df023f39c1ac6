#pragma once

#include "platform/OpenFileCalls.h"
#include "project/CTracedSample.h"
#include "project/DescribeMergeAndReplace.h"
#include "toolbox/CFile.h"
#include "toolbox/CPoint.h"

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Toolbox
{
class CMemoryFile;
}
class CDatabaseLock;
class CFileWriteBatch;
class CImportQuestions;
class CSimplePointSet;
class CSpecimenSet;

// The project database: one binary ".tess" file holding a study's meshes, point sets, attached files,
// groups and trees as a flat list of typed items whose parent ids form a tree.
//
// Layout (integers 32 bits, in the writer's byte order, which the mark at offset 0 tells):
//   file header, 112 bytes: byte-order mark 0x04030201, version 256, 100-byte name field (at most 99
//   characters, zero-filled), item count (holes included);
//   then the items one after the other, each a 116-byte header (id, type code, 100-byte name field,
//   parent id, reserved size) followed by its payload region of reserved size bytes.
// File data (models, documents, trees): the file name (uint32 length, characters), int32 compressed
// length c, int32 raw length, c bytes of zlib data, zero bytes up to the reserved size. Free room is kept
// as hole items (type 0) and reused first-fit; a hole made merges with the holes it touches, and the holes
// that end the file are cut off it when the project is saved (UpdateFile).
//
// Updates keep the file readable at every moment: a payload that no longer fits is written completely
// in its new room before the header that makes it reachable, and its old room becomes a hole only after
// that; the item count on disk never falls below the number of reachable headers. Every operation that
// writes ends with the file header and the changed item headers on disk and flushed to the system; a
// failed write makes the operation answer false, keeps the changed headers marked dirty and leaves a
// message in GetLastError().
//
// Locking: every public operation that reads payloads, writes or changes items takes the stream's lock
// under its own name ("CModelDatabase::UpdateFile", ...). The lock is not re-entrant; the operations call
// only unlocked internals while they hold it. Queries take no lock: call them while no other thread
// changes the project. No operation asks the user anything while it holds the lock.
class CModelDatabase : public Toolbox::CFile
{
public:
    class CDataItem;
    class CHole;
    class CGroup;
    class CFileData;
    class CModelData;
    class CPointsData;
    class CDocumentData;
    class CTreeData;

    using ItemList = std::vector<std::unique_ptr<CDataItem>>;

    // Item type codes.
    static constexpr int kTypeHole = 0;
    static constexpr int kTypeModel = 1;
    static constexpr int kTypePoints = 2;
    static constexpr int kTypeDocument = 3;
    static constexpr int kTypeGroup = 4;
    static constexpr int kTypeTree = 5;

    static constexpr unsigned kVersion = 256;
    static constexpr long kFileHeaderSize = 112;
    static constexpr long kItemHeaderSize = 116;
    static constexpr unsigned kNameFieldSize = 100;
    // Reserved bytes of a landmark child made on demand.
    static constexpr unsigned kCorrespondenceReserve = 1024;
    // The item name given to new landmark children; the tree hides items of this name.
    static constexpr const char* kCorrespondenceName = "Correspondences";

    // Closed, empty item list, name "Models", highest id 0.
    CModelDatabase();
    // Closes the file (no write-back).
    ~CModelDatabase() override;

    // ---- Lifecycle --------------------------------------------------------------------------------------

    // Creates (or replaces) the file at path and writes an empty project: the header with the first 99
    // characters of name and item count 0 (112 bytes). Refuses, writing nothing, a path that is a project
    // this program or another copy of it has open (CheckNotOpenProject's words).
    // Out: error - why it failed. Returns false when refused or the file cannot be created or written.
    // The file is written beside path and takes its place only when complete: a failed write (a full disk)
    // leaves no file, or the file that was there, and error gives the system's reason.
    static bool CreateNewFile(const std::string& name, const std::string& path, std::string& error);
    static bool CreateNewFile(const std::string& name, const std::string& path);
    // The bytes of an empty project named name (the file header CreateNewFile writes); empty when they
    // could not be made.
    static std::vector<std::uint8_t> NewFileImage(const std::string& name);

    // Opens path for update, or read-only when it cannot be written, and reads the file header and every
    // item header (payloads stay on disk). A file opened for update holds an advisory lock as long as it is
    // open (released by Close and by the system when the process ends); a file that another open database -
    // another copy of the program, or another window of this one - holds that way opens read-only, and
    // message says so (IsOpenElsewhere). A damaged file - a header that cannot be read, an id below 1,
    // a reserved size that leaves the file - opens read-only with the items before the damage. Whole
    // items past the item count are read too; bytes after the last item that form none (a save cut
    // short before it was counted) are cut off when the file opens for update. Repairs found on opening
    // for update (the count, parents that name no item or close a loop, a repeated id) are written at once.
    // In:  access - kAccessReadWrite (falls back to read-only) or kAccessRead.
    // Out: message - empty after a clean open; after a damaged or repaired file, what was found and done;
    //      on failure why. Returns false (closed) when the file cannot be opened or is no project file.
    bool Open(const std::string& path, int access, std::string& message);
    bool Open(const std::string& path);

    // Frees the item list, resets the highest id and closes the stream. Writes nothing.
    bool Close() override;

    // Writes what the project holds into a new file at path (Save As): every item but the holes, in list
    // order, one after the other, each with its header as this project holds it (also one whose write-back
    // failed) and its whole room copied byte for byte - of a damaged file the items before the damage -
    // under a file header that counts them. The free room of this file is not copied, so a project without
    // holes, as read, is copied byte for byte; the items keep their ids. The
    // copy goes to a temporary file beside path that replaces path only when complete. Works read-only; a
    // writable project calls UpdateFile first. Writes nothing into this project. Out: error - why it failed.
    // Returns false when closed, when path is a project file the program has open (this one included),
    // when the file of a read-only project was written before or while it was copied
    // (HaveBytesChangedSinceRead: its item headers no longer describe the bytes; nothing is written; a file
    // only renamed, moved or given other permissions is copied), or reading or writing failed.
    bool SaveCopyAs(const std::string& path, std::string& error);

    // The stream's writes, which keep what they overwrite while an operation can still be undone
    // (CUndoScope). Every write of the database to its file goes through these. Each first checks that the
    // file is still the one at its path (IsFileInPlace) and fails without writing when it is not.
    bool WriteInt(const int* value) override;
    bool WriteUInt(const unsigned* value) override;
    bool WriteCharArray(const char* values, unsigned count) override;
    bool WriteUCharArray(const unsigned char* values, unsigned count) override;
    // Writes count bytes at offset straight into the open file, leaving the stream's position alone; the
    // writes of a batch (WriteBatch), which flushes the stream and checks the file's place once before
    // them. Keeps what it overwrites like the writes above.
    virtual bool WriteAt(long offset, const unsigned char* bytes, std::size_t count);

    // Rewrites the file header and the header of every dirty item, then flushes, and gives the free room
    // back to the system (GiveBackFreeRoom: the free end, and when holes are most of the file, the room
    // inside it, moving the items behind it): what saving and closing the project call. Does nothing (true)
    // when closed or read-only. Out: error - on failure which write failed. A failed header stays dirty.
    bool UpdateFile(std::string& error);
    bool UpdateFile();

    // Whether the file opened is still the file at its path (same device and inode). When it was deleted,
    // its folder removed, or another file put in its place, nothing written into it would be found again.
    // Out: why - when not, one sentence that says so and names the path. Closed: true.
    bool IsFileInPlace(std::string& why) const;
    // Whether the last Open fell back to read-only because another open database holds the file's lock.
    bool IsOpenElsewhere() const { return m_openElsewhere; }

    // Whether the file of a read-only project was written since this database read it (by the copy of the
    // program that has it open for update): its size or bytes are not those it had when opened, or it is no
    // longer the file at its path (times alone changed, as by a touch or new permissions, are no change).
    // The item list read then no longer tells where anything is: GetFileData refuses to read, and the
    // project must be opened again. False while open for update (only this database writes then) or
    // closed. Out: why - when changed, one sentence that says so and names the path.
    bool HasChangedSinceRead(std::string& why) const;
    bool HasChangedSinceRead() const;
    // The same, counting only the file's bytes (size, and their sum when the modification time changed). A
    // file only renamed, moved, touched or given other permissions since it was read holds the bytes read,
    // so a copy of them (SaveCopyAs) is still a copy of what this database read.
    bool HaveBytesChangedSinceRead(std::string& why) const;

    bool IsReadOnly() const { return GetAccess() == kAccessRead; }
    bool IsOpenForUpdate() const { return GetAccess() == kAccessReadWrite; }
    // The message of the last operation that failed.
    const std::string& GetLastError() const { return m_lastError; }

    // ---- Queries (no lock) ------------------------------------------------------------------------------

    // The record with this id; for 0 and unknown ids a shared placeholder with id 0, type 1, empty name,
    // parent 0 and reserved size 0.
    const CDataItem& GetItem(int id) const;
    CDataItem& GetItem(int id);
    // Position of the record with this id in the item list, or GetItems().size().
    std::size_t FindItemSlot(int id) const;
    // Every record in list order (file order for what was read, then creation order), holes included.
    const ItemList& GetItems() const { return m_items; }
    int GetHighestId() const { return m_highestId; }

    const std::string& GetName() const { return m_name; }
    // Ignored when read-only; reaches the file with the next header write.
    void SetName(const std::string& name);

    // Ids of the records whose parent is id and whose type is not 0, in list order; id 0: the top level.
    std::vector<int> GetChildren(int id) const;
    // Appends the children of id to out, then each child's descendants the same way, in that order.
    void GetDescendants(int id, std::vector<int>& out) const;
    // The first item named name (ignoring case): among the descendants of parent (in GetDescendants
    // order) when parent is not 0; when none matches there and onlyUnderParent is false, or when parent
    // is 0, the first in the whole list, holes included. A name longer than the name field is looked for
    // as an item would carry it (CDataItem::FitName). 0 when nothing matches.
    int FindItem(const std::string& name, int parent, bool onlyUnderParent) const;
    // The first model or point set (list order) whose name names the same specimen as name (SameFileTitle:
    // the file title without a known mesh or landmark extension, ignoring case); 0 when none.
    int FindSpecimenByTitle(const std::string& name) const;
    // The item itself when it is a group, else its nearest group ancestor, else 0.
    int FindEnclosingGroup(int id) const;
    // The first model child whose file title (file name without folder and extension) begins with
    // "lowres", ignoring case; 0 when none.
    int FindLowResModel(int modelId) const;
    // The document child with the lowest id whose file-name extension (dot included) equals extension,
    // ignoring case; the same child whatever order the file holds the children in. 0 when none.
    int FindChildByExtension(int id, const std::string& extension) const;
    // The file-name extension (dot included) of a model, points or document item; empty otherwise.
    std::string GetItemExtension(int id) const;
    // True for the items the project tree does not show: those named "Correspondences", "LowRes90K" or
    // "MeshColors" and documents named "FormerNames" (ignoring case), the landmark children (document
    // children of an item whose file name ends in ".corr") and the low-resolution child models
    // (FindLowResModel).
    bool IsHiddenItem(int id) const;

    // ---- Locked queries ---------------------------------------------------------------------------------

    // One item as a locked query reports it.
    struct CItemInfo
    {
        int id = 0;
        int type = 0;
        std::string name;
    };
    // FindItem and the children of id (holes excluded, list order) under the stream's lock, for threads
    // that read while another may change the project.
    int FindItemLocked(const std::string& name, int parent, bool onlyUnderParent);
    std::vector<CItemInfo> GetChildrenLocked(int id);
    // The name of item id (empty for an unknown id) read under the stream's lock, taken in try mode: false,
    // name unchanged, when another operation holds the lock (or the calling thread does).
    bool TryGetItemName(int id, std::string& name);
    // What tells the payload item id holds now from another stored into it later: where it lies, its room
    // and how often this session stored one. Equal stamps of one item mean the same payload.
    struct CPayloadStamp
    {
        long offset = 0;
        unsigned size = 0;
        unsigned writes = 0;
        bool operator==(const CPayloadStamp&) const = default;
    };
    // The stamp of item id (all zero for an unknown id) read under the stream's lock.
    CPayloadStamp GetPayloadStamp(int id);

    // ---- Payloads ---------------------------------------------------------------------------------------

    // Uncompresses the stored file of a model, document or tree item into target (its content replaced,
    // rewound). Works read-only. Returns false for id 0, unknown ids, other types, a payload that is
    // damaged (it never passes beyond the item's room), or a read-only file that was written before or
    // while the payload was read (HasChangedSinceRead; GetLastError says so); target is then unchanged.
    bool GetFileData(int id, Toolbox::CMemoryFile& target);

    // Stores the bytes of source before its position, compressed, as the payload of a model, document or
    // tree item: in other room of the item's reserved size when it fits (a hole, else the end of the
    // file), else in new room of twice its length; in place only while the room holds no data yet. The new
    // copy is complete on disk before the header that reaches it is written, and the old room becomes a hole
    // only after that, so a store cut short at any write leaves the old payload or the new one, never a torn
    // one. Ends with the header write-back. Returns false when read-only (nothing is written), for unknown
    // ids and other types, when compressing or a write fails (GetLastError says which).
    bool SetFileData(int id, Toolbox::CMemoryFile& source);

    // ---- Items ------------------------------------------------------------------------------------------

    // Creates a group, or a document or tree item whose name and file name are fileName, with the given
    // reserved room (zero-filled), and writes its header and the item count at once.
    // Out: id - the new item's id; 0 on failure. Returns false when closed, read-only or a write failed.
    bool AddGroup(const std::string& name, int parent, int& id);
    bool AddDocument(const std::string& fileName, int parent, unsigned reservedSize, int& id);
    bool AddTree(const std::string& fileName, int parent, unsigned reservedSize, int& id);

    // The model's landmark child: its document child of lowest id whose file name ends in ".corr"
    // (FindChildByExtension; whatever its item name). When there is none and create is set, makes one named
    // "Correspondences" with the file name ".corr" and 1024 reserved bytes. 0 when there is none (or it
    // could not be made).
    int GetCorrespondenceItem(int modelId, bool create);

    // Copies a model, points, document, group or tree item of another open project into this one, with the
    // source's name, parent id (an id of the source project: the caller remaps it), reserved size and
    // stored file. Out: id - the copy's id, 0 when nothing was copied. Returns false when this database is
    // closed or read-only, or the copy could not be stored.
    bool AddCopy(const CDataItem& source, CModelDatabase& sourceDatabase, int& id);

    // Gives the item a new name and writes its header at once. A model or point set keeps the name it had
    // among its former names (GetFormerNames), so that a file that names it so is merged into it.
    // Returns false for unknown ids, read-only or a failed write (the item is renamed all the same and
    // its header stays dirty; a former name that could not be stored is not kept).
    bool RenameItem(int id, const std::string& name);
    // The names a model or point set had before it was renamed, oldest first, none of them its present
    // name: those the project keeps for it (a hidden document child "FormerNames" with the file name
    // ".names", one UTF-8 name a line), and for a specimen an earlier version renamed after it was paired,
    // the name all its pairing records carry as their own. Empty for other items.
    std::vector<std::string> GetFormerNames(int id);
    // The item name of the hidden document that keeps a specimen's former names.
    static constexpr const char* kFormerNamesName = "FormerNames";
    // Moves an item under parent (0: the top), writing its parent id in place.
    // Returns false for unknown ids, read-only or a failed write.
    bool SetParent(int id, int parent);

    // Puts the listed items (0 skipped) into a new group "Group %d" under their common parent (0 when the
    // parents differ). An empty list answers true at once. Out: groupId - 0 unless a group was made.
    // Returns false when read-only or closed, or the group or a move failed (later items then stay).
    bool GroupItems(const std::vector<int>& ids, int& groupId);
    // "Group %d" with the smallest number 1..200 that no item carries (ignoring case); "Group" when all are.
    std::string MakeGroupName() const;
    // Moves the group's children to its parent, in order, then turns the group's room into a hole.
    // Returns false for read-only, id 0, items that are not groups and failed writes.
    bool Ungroup(int groupId);
    // Deletes the item and all its descendants (deepest first), turning their room into holes, merges
    // holes that touch and writes the headers back. Does nothing when read-only or closed.
    // Returns false when a write failed.
    bool DeleteItem(int id);
    // Deletes the listed items as DeleteItem does, one after the other under one lock, merging holes and
    // writing the headers back once at the end. Ids of 0 and ids gone meanwhile (deleted with a parent
    // listed before them) are passed over. keepGoing (may be empty) is asked before ids[done] with
    // (done, ids.size()), while the item list is whole; false stops there: the items before it are deleted,
    // the others stay, and the file holds exactly that when this returns. The writes are gathered and made
    // some megabytes at a time (hole headers in the order DeleteItem writes them, then the zero fill in
    // large writes), so that an interruption leaves each item whole or deleted. A write that fails stops
    // the delete: the items of the batch it belonged to stay, in the list and in the file (what the batch
    // wrote is put back), and so do the items after it.
    // Out: done - how many ids were dealt with, their items deleted (ids.size() when not stopped).
    // Returns false when a write failed (GetLastError says which).
    bool DeleteItems(const std::vector<int>& ids, const std::function<bool(int done, int total)>& keepGoing,
                     int& done);

    // ---- Imports ----------------------------------------------------------------------------------------

    // Imports a file by its extension into the group enclosing target (FindEnclosingGroup): ".ply", ".stl"
    // and ".obj" as a model (ImportModelFile), ".pts" and ".dta" as point sets (ImportPoints, reading with
    // missingValue), anything else as a document (ImportDocumentFile, which says that the file added no
    // specimens unless it is a colour set). Out: id - the new item.
    bool ImportFile(const std::string& path, int target, CImportQuestions& questions, int& id,
                    const std::string& missingValue = "9999");
    // A mesh file (".ply" stored as it is; ".stl" and ".obj" converted to binary PLY) with the landmark
    // file beside it (path + ".corr", or an empty landmark set when there is none). questions.keepGoing is
    // asked about ten times a second while the mesh is read and once it is stored: false (Cancel) leaves
    // nothing of the file and sets questions.stopped. A model overwritten in place is told to
    // questions.meshOverwritten, whose words join the file's note. Out: id - the model.
    bool ImportModelFile(const std::string& path, int parent, CImportQuestions& questions, int& id);
    // Any other file, attached as a document (ImportDocument). With sayNoSpecimens the note says that the
    // file was stored as a document and which formats landmarks are read from. Out: id - the document.
    bool ImportDocumentFile(const std::string& path, int parent, CImportQuestions& questions, int& id,
                            bool sayNoSpecimens = false);
    // A ".pts" or NTSys file: each specimen is stored as ImportPoints2 stores it, after one merge question
    // that names the specimens meeting landmarks and the file; a titled NTSys file (an unlabelled one is
    // titled after the file) goes into the item of its title (a new group when there is none). A file
    // with a name the project cannot store (CheckSpecimenNames: longer than the name field, among others)
    // is refused whole; a long title is cut at a character. One message tells what the import read as
    // Windows-1252, left out or cut and which landmarks look like
    // placeholders (DescribePointSetImport). Out: groupId - that item, else 0.
    // Returns whether the file was read and stored.
    bool ImportPoints(const std::string& path, int parent, CImportQuestions& questions, int& groupId,
                      const std::string& missingValue = "9999");
    // Stores a mesh (PLY bytes of mesh before its position) as model name under parent, with a landmark
    // child holding the bytes of landmarks before its position. A points item of that name is replaced
    // by the model (its children move to the model; its landmark child, when it has one, stays the
    // model's only one and landmarks is not stored - which questions reports when landmarks holds any
    // point or correspondence - else landmarks becomes the model's landmark child); another item of that
    // name raises the overwrite question: Yes stores the mesh into it, No imports the model under a
    // unique name "name (n)", Cancel stops. Out: id - the model. Returns false when read-only, cancelled,
    // a store failed or name is one the project cannot store (AcceptName: nothing is stored).
    bool ImportModel(Toolbox::CMemoryFile& mesh, Toolbox::CMemoryFile& landmarks, const std::string& name,
                     const std::string& extension, int parent, CImportQuestions& questions, int& id);
    // Attaches the bytes of source before its position as document name + extension: under the item named
    // name among parent's descendants (then named extension) or else under parent. The document stored so
    // before raises the overwrite question: that named item's document child of that extension, or a
    // document of that name and extension; a document of another name beside it is not overwritten. A name
    // the project cannot store is refused (AcceptName). Out: id - the document.
    bool ImportDocument(Toolbox::CMemoryFile& source, const std::string& name, const std::string& extension,
                        int parent, CImportQuestions& questions, int& id);
    // Adds one specimen's points to the landmark data of the item named name (a new points item under
    // parent when there is none): merged into or replacing existing landmark data after the merge
    // question, or as a new landmark child. Every point of the set becomes a landmark of its own, in order;
    // only a merge reuses landmark points already stored at the same position (AddPointSetToLandmarkData).
    // Returns false when read-only, cancelled, a store failed or name is refused (AcceptName).
    bool ImportPoints2(const CSimplePointSet& points, const std::string& name, int parent,
                       CImportQuestions& questions);

private:
    friend class CDataItem;
    class CItemIndex;

    // Where a payload of some size goes: appended at the end (no hole), a hole taken whole, or the front
    // of a hole split in two (the rest stays a hole behind the new room).
    struct CPlacement
    {
        long headerOffset = 0;
        unsigned size = 0;
        CDataItem* hole = nullptr;
        bool split = false;
        unsigned restSize = 0;
    };

    // Count written when the count on disk is not known (after a failed write).
    static constexpr std::size_t kCountUnknown = static_cast<std::size_t>(-1);

    // ---- The item list and its index by id (CModelDatabase.cpp) ----
    void AppendRecord(std::unique_ptr<CDataItem> item);
    // Puts item into the slot; answers the record it replaced.
    std::unique_ptr<CDataItem> ReplaceRecordAt(std::size_t slot, std::unique_ptr<CDataItem> item);
    void RemoveRecordAt(std::size_t slot);
    void RemoveRecords(const std::unordered_set<const CDataItem*>& records);
    // Takes the records out of their slots in one pass and appends them in the order given, each with a
    // new list place, as records made now are.
    void MoveRecordsToEnd(const std::vector<CDataItem*>& records);
    // Where record stands in the list (found by its list place); GetItems().size() when it is not there.
    std::size_t SlotOfRecord(const CDataItem& record) const;
    void ClearRecords();

    // ---- Reading (CModelDatabaseRead.cpp) ----
    bool ReadHeader(std::string& message);
    bool ReadItems(unsigned count, long fileSize, std::string& message);
    std::unique_ptr<CDataItem> ReadItemHeader(long fileSize, std::string& why);
    static std::unique_ptr<CDataItem> NewReadHole(int id, unsigned size, long payload);
    // A new, empty item of a stored type (model, points, document, group, tree); null for holes and for
    // types this program does not know.
    static std::unique_ptr<CDataItem> NewItemOfType(int type, int id, int parent);
    void ReadTail(long fileSize);
    void RelinkParents();
    bool RepairOnOpen(long fileSize, std::string& message);

    // ---- Writing (CModelDatabaseWrite.cpp) ----
    bool WriteHeader();
    static bool WriteNewHeader(Toolbox::CGenericFile& stream, const std::string& name);
    static bool WriteFileHeader(Toolbox::CGenericFile& stream, const std::string& name, unsigned count);
    bool WriteCount(std::size_t count);
    bool WriteHeaderAt(CDataItem& item);
    bool WriteZeros(long n);
    // Writes the batch straight into the open file (buffered writes go first), after one check that the
    // file is still in place; what it overwrites is kept while an undo scope records. what names the
    // writes in the failure message.
    bool WriteBatch(const CFileWriteBatch& batch, const std::string& what);
    bool FlushFile();
    bool UpdateFileUnlocked();
    // Sets the last error to a failed write of what; answers false.
    bool Fail(const std::string& what);

    // ---- Room (CModelDatabaseRoom.cpp) ----
    // The room for a payload of size: the first hole in list order that fits it and begins before the
    // offset before, else the end of the file.
    CPlacement FindRoom(unsigned size, long before = LONG_MAX) const;
    int NextId();
    // Gives back the id last handed out by NextId when the item that took it was never made.
    void GiveBackId(int id);
    bool WritePayloadRegion(long payloadOffset, unsigned size, const unsigned char* payload, unsigned length);
    bool WriteIntoRoom(const CPlacement& room, CDataItem& item, const unsigned char* payload,
                       unsigned length);
    void CommitRoom(const CPlacement& room);
    CDataItem* PlaceItem(std::unique_ptr<CDataItem> item, const unsigned char* payload, unsigned length);
    // Moves item's payload (length bytes of payload) into room of reserve bytes (FindRoom with before);
    // its old room becomes a hole.
    bool MoveItem(CDataItem& item, const unsigned char* payload, unsigned length, unsigned reserve,
                  long before = LONG_MAX);
    bool MakeHole(int id, bool dropRecord);
    std::unique_ptr<CHole> WriteHoleOver(const CDataItem& item, bool dropRecord);
    bool MergeHoles();
    // Merges hole with the holes just before and after it that touch it (as MergeHoles does for all).
    // The hole may be gone afterwards (taken into the one before it).
    bool MergeWithNeighbours(CHole& hole);
    // Writes the reserved size of each grown hole in place.
    bool WriteHoleSizes(const std::vector<CHole*>& grown);
    // Cuts the holes that end the file off it: the item count without them, then the file's length. The
    // file reads the same after either step. False when a write or the cut failed (the holes then stay).
    bool GiveBackFreeEnd();
    // Whether the holes hold most of the file.
    bool IsMostlyFree() const;
    // When the holes hold most of the file, moves the items behind holes into holes before them, last
    // first, as long as one fits, then cuts the free end off (GiveBackFreeEnd); otherwise only the latter.
    // False when a read, a move or the cut failed; what was moved stays moved.
    bool GiveBackFreeRoom();

    // ---- Deleting (CModelDatabaseDelete.cpp) ----
    struct CPendingHoles;
    using KeepDeleting = std::function<bool(int done, int total)>;
    // DeleteItems without the lock and without the write-back of the headers.
    bool DeleteListed(const std::vector<int>& ids, const KeepDeleting& keepGoing, int& done);
    // Turns the rooms of the listed items into holes that take the items' places in the list, and gathers
    // their headers and zero fill into pending. False when an item could not be given a hole.
    bool TurnIntoHoles(const std::vector<int>& ids, CPendingHoles& pending);
    // Writes what pending gathered, all or nothing; the holes whose writes reached the file are no longer
    // dirty. A failed batch is rolled back in the file; TakeBackPendingHoles then puts its items back.
    bool WritePendingHoles(CPendingHoles& pending);
    void TakeBackPendingHoles(CPendingHoles& pending);

    // ---- Items (CModelDatabaseEdit.cpp) ----
    CDataItem* NewItem(int type, const std::string& name, const std::string& fileName, int parent,
                       unsigned reservedSize);
    bool AddFileItem(int type, const std::string& fileName, int parent, unsigned reservedSize, int& id);
    int CreateCorrespondenceItem(int modelId);
    bool SetParentUnlocked(int id, int parent);
    // The ids below id, deepest first: for each child in list order its own descendants, then the child.
    std::vector<int> CollectDeepestFirst(int id) const;
    bool DeleteUnlocked(int id);
    bool CopyUnlocked(const CDataItem& source, CModelDatabase& sourceDatabase, int& id);
    bool CanWrite() const { return IsOpenForUpdate(); }
    bool IsFileType(int type) const;
    std::string MakeUniqueName(const std::string& name) const;

    // ---- Payloads (CModelDatabasePayload.cpp) ----
    bool GetFileDataUnlocked(int id, Toolbox::CMemoryFile& target);
    // keepGoing (may be empty) is asked while the payload is compressed; false stops the store there.
    using KeepCompressing = std::function<bool(long long done, long long total)>;
    bool SetFileDataUnlocked(int id, Toolbox::CMemoryFile& source, const KeepCompressing& keepGoing = {});
    bool SerialisePayload(CFileData& item, Toolbox::CMemoryFile& source, Toolbox::CMemoryFile& payload,
                          const KeepCompressing& keepGoing = {});
    bool CreateFileItem(int type, const std::string& name, const std::string& fileName, int parent,
                        Toolbox::CMemoryFile& source, unsigned minimumReserve, bool doubleReserve, int& id,
                        const KeepCompressing& keepGoing = {});

    // ---- Undoing a failed operation (CModelDatabaseUndo.cpp) ----
    struct CUndoLog
    {
        long length = 0;
        // Offset and bytes as they were, in the order they were overwritten.
        std::vector<std::pair<long, std::vector<unsigned char>>> saved;
        bool withItems = false;
        ItemList items;
        int highestId = 0;
        long end = 0;
        std::size_t countOnDisk = 0;
        std::string nameOnDisk;
    };
    // Records, from its construction, what the file and (when asked) the item list looked like, so that
    // an operation that fails - above all on a full disk - can leave both exactly as they were: the
    // file's length, the bytes that writes overwrite inside it, the counters and a copy of the records.
    // A scope made while another is recording records nothing: the outer one undoes everything. It
    // stops recording when it ends or when Keep is called; it must not span a release of the lock.
    class CUndoScope
    {
    public:
        CUndoScope(CModelDatabase& database, bool withItems);
        ~CUndoScope();
        CUndoScope(const CUndoScope&) = delete;
        CUndoScope& operator=(const CUndoScope&) = delete;
        // Puts back the file and the state recorded, cuts the file to its old length and stops
        // recording. Returns whether the file is as it was (false also when this scope records nothing).
        bool RollBack();
        // Stops recording; what was written stays.
        void Keep();

    private:
        CModelDatabase& m_database;
        bool m_owner = false;
    };
    // Keeps the bytes that a write of length bytes at the current position overwrites inside the
    // recorded file length. False when they cannot be read (the write must not happen then).
    bool KeepForUndo(unsigned length);
    // The same for a write at position made past the run-time library's buffer (nothing buffered then).
    bool KeepForUndoAt(long position, std::size_t length);
    std::unique_ptr<CDataItem> CopyRecord(const CDataItem& item) const;
    // False (and the reason kept for WriteFailureReason) when the file open is no longer the file at its
    // path.
    bool CheckFileInPlace();
    // Takes the lock of a file just opened for update; when another holds it, reopens the file read-only.
    void LockOrReopenReadOnly(const std::string& path);
    // Keeps the stamp of the file just opened (HasChangedSinceRead compares with it).
    void StampOpenFile();
    // HasChangedSinceRead, or with bytesOnly HaveBytesChangedSinceRead.
    bool ChangedSinceRead(bool bytesOnly, std::string& why) const;
    // Why the last failed write failed, from the system's error ("there is not enough space on the
    // disk", ...); empty when the system gave no reason.
    std::string WriteFailureReason() const;
    // Rolls a failed store back, releases the lock and reports through questions that what (e.g. "The
    // model skull") could not be imported, why, and whether the project is unchanged. Answers false.
    bool StoreFailed(CDatabaseLock& lock, CUndoScope& undo, const std::string& what,
                     CImportQuestions& questions);
    // Takes back a file whose import the user stopped (questions.stopped set). Should the file not come back
    // to how it was, that is reported through questions as a failure (questions.failed set), never left to
    // be said as "nothing stored". Answers false.
    bool TakeBackStopped(CDatabaseLock& lock, CUndoScope& undo, const std::string& what,
                         CImportQuestions& questions);

    // ---- Imports (CModelDatabaseImport.cpp, CModelDatabasePoints.cpp) ----
    static constexpr int kAnswerYes = 1;
    static constexpr int kAnswerNo = 2;
    static constexpr int kAnswerCancel = 3;
    // FindItem without holes.
    int FindNamedItem(const std::string& name, int parent, bool onlyUnderParent) const;
    // Where ImportDocument stores document name + extension under parent: the item it goes under, and the
    // document stored there before that an import of it overwrites (0: none). Out: target.
    int FindDocumentToOverwrite(const std::string& name, const std::string& extension, int parent,
                                int& target) const;
    // False, with the reason in GetLastError and told through questions, for a name given to an import
    // that the project cannot store (WhyNameCannotBeStored).
    bool AcceptName(const std::string& name, CImportQuestions& questions);
    // Ask the overwrite questions (without the lock) and keep "to all" answers in questions. The model
    // question names what overwriting the model item existing would drop (questions.describeOverwrite).
    int AskModelQuestion(const std::string& name, int existing, CImportQuestions& questions);
    int AskDocumentQuestion(int parent, const std::string& extension, CImportQuestions& questions);
    // Asks the merge question with text (kMerge without a question function).
    void AskMergeQuestion(const std::string& text, CImportQuestions& questions);
    // What storing points did that the import's note names, a line a specimen.
    struct CPointsStoreNotes
    {
        std::vector<std::string> added;    // merges that added landmarks (DescribeAddedLandmarks)
        std::vector<std::string> lost;     // "name: <what Replace removed besides landmarks>"
        std::vector<std::string> replaced; // specimens whose stored landmarks a Replace replaced
        std::vector<std::string>
            filled; // merges that gave missing landmarks values (DescribeFilledLandmarks)
        std::vector<std::string> created; // specimens the project did not hold before
        std::vector<std::string> sampled; // merges that left out rows of curve and patch samples
        int sampleRows = 0;               // how many rows each of those left out
        // merges that left out rows off their traced samples (DescribeChangedSampleRows)
        std::vector<std::string> changedSamples;
        int removedLandmarks = 0;         // measured landmarks a Replace removed (CReplaceLoss)
        std::vector<int> items;           // the item of each specimen stored, in order
    };
    // Stores one specimen's points as landmark data of the item named name (a new points item under
    // parent when there is none), merged or replacing by the answer already given. Asks nothing and
    // takes no lock. Out: readError - the message when existing landmark data could not be read for a
    // merge (nothing is written then); notes - lines appended. Returns false then, when cancelled
    // (questions.cancelled) and when a store failed. within - the points' tolerances as their file's
    // digits hold them (CSpecimenSet::CSpecimen::within); empty: compared exactly. rowNames - the file's
    // row names (CSpecimenSet::GetRowNames): a merge into held landmarks leaves out the rows that are
    // samples of curves and patches (IsSampleRowName), which restate the specimen's curves and patches.
    // samples - the specimen's traced samples (CImportQuestions::traceSamples; for a Replace, the rows of
    // a file without row names that are samples, FindSampleRun, are said to become single points): a row
    // named as a sample
    // that lies off the traced sample of its name beyond the file's digits is left out and said
    // (notes.changedSamples). In a file without row names, when the file's last rows are the samples of
    // whole curves and patches among these (FindSampleRun: recognised by their values, each primitive's in
    // its order, fewer than half of them off their sample), as an export writes them after the single
    // points, and a merge into held landmarks would add among them, those rows are left out, those off
    // their sample said. Rows named as samples and traced samples are left out only of a specimen that holds
    // curves or patches.
    bool StorePoints(const CSimplePointSet& points, const std::string& name, int parent,
                     CImportQuestions& questions, std::string& readError, CPointsStoreNotes& notes,
                     const std::vector<Toolbox::CPoint<float>>& within = {},
                     const std::vector<std::string>& rowNames = {}, const CTracedSamples& samples = {});
    // Empties, in the stored landmark data of each specimen of partners (project names), the records
    // that pair it with the specimen name, whose landmarks a Replace took: a pairing is kept on both
    // sides. Takes no lock. Returns false when a store failed.
    bool DropPairingsWith(const std::string& name, const std::vector<std::string>& partners);
    // Stores every specimen of a point-set file under target, all or none: a specimen whose landmarks
    // cannot be read, a failed store, an error thrown, Cancel in questions.keepGoing or a cancelled
    // question takes back all of the file. Out: failure - the reason when the file was taken back for a
    // reason the user must be told (empty for Cancel). Returns whether the file was stored.
    // samples - per specimen of set, its traced samples for StorePoints (TraceRestatedSamples; may be
    // empty or shorter).
    bool StoreSpecimens(const CSpecimenSet& set, int target, CImportQuestions& questions,
                        CPointsStoreNotes& stored, std::string& failure,
                        const std::vector<CTracedSamples>& samples = {});
    // For a merge (set), per specimen the samples of curves and patches that questions.traceSamples
    // traces on the stored specimen it restates (found under `under`), for those only that hold curves or
    // patches and, in a file with row names, have rows named as samples, in a file without them, whose
    // merge would add rows; for a Replace with a file without row names, of those that hold curves or
    // patches (to say which rows become single points); empty elsewhere, and empty when there is nothing
    // to trace. Gives lock back
    // while tracing and takes it again; returns whether it did (what the project holds may have changed
    // meanwhile).
    bool TraceRestatedSamples(const CSpecimenSet& set, int under, CImportQuestions& questions,
                              CDatabaseLock& lock, std::vector<CTracedSamples>& samples);
    // The specimens of a point-set file that meet stored landmarks (FindMeeting).
    struct CMeeting
    {
        std::vector<std::string> names;  // in file order
        std::vector<std::string> given;  // those whose name the program gave a repeated label
        std::vector<std::string> losing; // those that hold more than landmarks
        CReplaceLoss loss;               // what Replace would remove from them besides landmarks
        std::vector<std::string>
            lossLines; // per losing specimen, "name: <its loss>" (DescribeReplaceLossLine)
    };
    // The specimens of specimens (named as they will be stored, under under) whose items hold landmarks.
    // In: keptApart - for each specimen whether its row's label repeats in the file, so that the program
    //     named it (KeepRepeatedLabelsApart).
    CMeeting FindMeeting(const CSpecimenSet& specimens, const std::vector<bool>& keptApart, int under);
    // Where the specimens of a point-set file go (PlacePointSet).
    struct CPointSetPlace
    {
        int target = 0;        // the group (or parent) that takes new specimens; 0 with groupName: to make
        std::string groupName; // the group to make under the parent; empty when target is found
        std::vector<std::string> notes; // a title or name that had to give way, and where it went
    };
    // Finds the group of a file's title (a group of that name, or a new one; a title that names another
    // kind of item gives way to "title (n)") and gives every specimen a name that is free or names a
    // model or point set, a name held by another kind of item giving way to "name (n)" (KeptApartName).
    // In:  fileName - as the user knows it, for the notes. Out: set - names changed.
    CPointSetPlace PlacePointSet(CSpecimenSet& set, int parent, const std::string& fileName) const;
    // The former names of a point-set file's specimens (MatchFormerNamesUnlocked).
    struct CFormerNames
    {
        // (the file's name, present name): the file's specimen is the renamed one and takes its name.
        std::vector<std::pair<std::string, std::string>> merged;
        // The file's names that do not tell which specimen their rows belong to (the import is refused).
        std::vector<CFormerNameConflict> conflicts;
    };
    // The specimens of set (named as they will be stored, under under) that a specimen was called before
    // it was renamed (GetFormerNames). A name no specimen carries now, of one renamed specimen that the
    // file gives under no other name, is merged into it. Conflicts: a name a specimen carries now that
    // others were called before (unless the file also gives each of those under its present name), a name
    // several specimens were called before, and a renamed specimen the file gives in more than one row
    // (its present name and a former one, or two former ones). Reads the landmarks of every specimen when
    // the file holds such names; takes no lock.
    CFormerNames MatchFormerNamesUnlocked(const CSpecimenSet& set, int under);
    // Gives each specimen of set merged by a former name its present name.
    static void UsePresentNames(CSpecimenSet& set, const CFormerNames& former);
    // The former names of specimen id (GetFormerNames) without the lock.
    std::vector<std::string> GetFormerNamesUnlocked(int id);
    // Stores the former names of specimen id: its present name added to those it had, newName and
    // repeats (by file title) left out. Returns false when the store failed.
    bool KeepFormerNameUnlocked(int id, const std::string& newName);
    // True when the landmark child holds a point or a correspondence, or cannot be read. Out: loss - when
    // not null and it holds landmarks, what Replace with file (when not null; its tolerances within and
    // row names rowNames, FindReplaceLoss) would remove from it.
    bool HoldsLandmarksUnlocked(int child, CReplaceLoss* loss = nullptr,
                                const CSimplePointSet* file = nullptr,
                                const std::vector<Toolbox::CPoint<float>>& within = {},
                                const std::vector<std::string>& rowNames = {});
    // Moves the points item's children under the model and deletes the points item.
    bool ReplacePointsItem(int pointsId, int modelId);

    std::string m_name = "Models";
    ItemList m_items;
    // Every record of the list by its id (the first one read, should a damaged file repeat an id).
    std::unordered_map<int, CDataItem*> m_byId;
    // The records by parent, name and title, and the holes (CModelDatabaseIndex.h).
    std::unique_ptr<CItemIndex> m_index;
    // The list place given to the record appended last (CDataItem::m_listOrder).
    std::uint64_t m_lastListOrder = 0;
    int m_highestId = 0;
    // File offset just past the last item: where appended items go.
    long m_end = kFileHeaderSize;
    // Item count last written to (or read from) the file header.
    std::size_t m_countOnDisk = 0;
    // Project name last written to (or read from) the file header.
    std::string m_nameOnDisk;
    // Set while Open reopens the stream, so that the stream's own Close does not free the item list.
    bool m_reopening = false;
    std::string m_lastError;
    // The system's error number of the last write that failed; 0 when it gave none.
    int m_writeErrno = 0;
    // Why the last write was refused because the file is no longer at its path; empty when it is.
    std::string m_notInPlace;
    bool m_openElsewhere = false;
    // The open file's size and change times when it was opened, before anything was read.
    mutable Platform::FileStamp m_readStamp;
    bool m_stamped = false;
    // The CRC-32 of a read-only file's bytes as read (m_summed: it could be read).
    unsigned long m_readChecksum = 0;
    bool m_summed = false;
    std::unique_ptr<CUndoLog> m_undo;
};

#include "project/CModelDatabaseItems.h"
