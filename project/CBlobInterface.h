#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

class CMesh;
class CSimplePointSet;

namespace CMeshBlend
{

// Where one blob of a tree lives (a group of the project database or a blob file on disk): a morph
// sequence of steps times items, each item a mesh with a weight, plus one information record per step
// (landmark points, their centre, a value and four integers). Made by the factories of the subclasses,
// by a tree storage's GetBlob or by Clone; the receiver owns it.
class CBlobInterface
{
public:
    using MissingList = std::vector<std::pair<int, int>>;

    virtual ~CBlobInterface();
    // A new copy, owned by the caller.
    virtual std::unique_ptr<CBlobInterface> Clone() const = 0;
    // Opens the stored blob for reading. The base marks the blob opened and answers true.
    virtual bool Open();
    // Opens the blob for writing, or creates it with steps x items entries.
    // In:  deleteFirst - remove an existing blob first.
    // Out: missing - every (step, item) still to be computed.
    // The base marks the blob not opened and answers true.
    virtual bool Create(int steps, int items, MissingList& missing, bool deleteFirst);
    // Closes the blob; answers true.
    virtual bool Close();
    // Reads entry (step, item) into mesh; item -1 merges the step's items.
    // Out: weight - the entry's weight (1.0 when none is stored).
    virtual bool ReadMesh(int step, int item, CMesh& mesh, float& weight) = 0;
    // Stores mesh with its weight as entry (step, item), replacing what was there.
    virtual bool WriteMesh(int step, int item, const CMesh& mesh, float weight) = 0;
    // Stores the step's information record.
    virtual bool WriteInfo(int step, const CSimplePointSet& points, const std::array<float, 3>& vector,
                           float value, const std::array<int, 4>& integers) = 0;
    // Reads the step's information record.
    virtual bool ReadInfo(int step, CSimplePointSet& points, std::array<float, 3>& vector, float& value,
                          std::array<int, 4>& integers) = 0;
    virtual bool IsOpen() const = 0;
    virtual int GetItemCount() const = 0;
    virtual int GetStepCount() const = 0;

    bool IsOpened() const { return m_opened != 0; }

protected:
    CBlobInterface() = default;
    CBlobInterface(const CBlobInterface&) = default;
    CBlobInterface& operator=(const CBlobInterface&) = default;

    int m_opened = 0;
};

} // namespace CMeshBlend
