#pragma once

#include <string>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}

// The abstract landmark primitive. Primitives refer to landmark points only by their index in the set's
// point list; -1 means no point. A primitive is complete when it refers to no -1 index; a deleted
// primitive stays in its list as an incomplete (emptied) slot.
class CLandmarkElement
{
public:
    virtual ~CLandmarkElement() = default;

    // True when the primitive holds the point index.
    virtual bool UsesPoint(int point) const = 0;
    // Lowers by one every held index greater than erased; indices equal to it and -1 stay.
    virtual void OnPointErased(int erased) = 0;
    // Replaces every held index oldIndex by newIndex.
    virtual void ReplacePointIndex(int oldIndex, int newIndex) = 0;
    // True when no held index is -1.
    virtual bool IsComplete() const = 0;
    // Sets the changed flag (curves and patches also drop their semi-landmarks and ask for a projection).
    virtual void MarkChanged() { m_changed = true; }
    // Clears the changed flag.
    virtual void ClearChanged() { m_changed = false; }
    // Writes the primitive's stream record in the current form. False when a transfer failed.
    virtual bool Write(Toolbox::CGenericFile& file) const = 0;
    // Reads the record by the file's version word. False when a value could not be read or is damaged.
    virtual bool Read(Toolbox::CGenericFile& file) = 0;

    // Out: indices - every held point index appended in the primitive's own order (-1 included).
    virtual void CollectPointIndices(std::vector<int>& indices) const = 0;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsChanged() const { return m_changed; }
    // Id of the named group the primitive belongs to; -1 for none.
    int GetGroupId() const { return m_groupId; }
    void SetGroupId(int groupId) { m_groupId = groupId; }
    bool IsAutoApply() const { return m_autoApply; }
    void SetAutoApply(bool autoApply) { m_autoApply = autoApply; }

    // Smallest size in bytes of the element header of the given stream version.
    static unsigned MinimumHeaderSize(unsigned version);

protected:
    CLandmarkElement() = default;
    CLandmarkElement(const CLandmarkElement&) = default;
    CLandmarkElement& operator=(const CLandmarkElement&) = default;

    // Writes the header: name, selected, group id, auto-apply. False when a transfer failed.
    bool WriteHeader(Toolbox::CGenericFile& file) const;
    // Reads the header by the file's version: the name from 514 on (before it 28 bytes are skipped and the
    // name stays), selected from 519, group id from 521, auto-apply from 531. Marks the element changed.
    // False when a value could not be read.
    bool ReadHeader(Toolbox::CGenericFile& file);

    // Helpers for the fixed index arrays of the subclasses.
    static bool ArrayUses(const int* indices, int count, int point);
    static void ArrayOnPointErased(int* indices, int count, int erased);
    static void ArrayReplace(int* indices, int count, int oldIndex, int newIndex);
    static bool ArrayIsComplete(const int* indices, int count);

private:
    bool m_selected = false;
    bool m_changed = true;
    std::string m_name;
    int m_groupId = -1;
    bool m_autoApply = false;
};
