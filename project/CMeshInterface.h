#pragma once

#include <string>

class CLandmarkData;
class CMesh;

namespace CMeshBlend
{

// Where a specimen lives: loads and saves its mesh, loads its low-resolution mesh and reads and writes its
// landmark data, without the specimen knowing where these are kept. Made by the factories of the
// subclasses or by Clone; whoever receives one owns it until it hands it to a specimen (SetStorage).
class CMeshInterface
{
public:
    virtual ~CMeshInterface();

    // A new copy, owned by the caller.
    virtual CMeshInterface* Clone() const = 0;
    // Replaces the mesh's content with the stored mesh. False when it cannot be read.
    virtual bool LoadMesh(CMesh& mesh) = 0;
    // Stores the mesh. False when it cannot be written.
    virtual bool SaveMesh(const CMesh& mesh) = 0;
    // Replaces the mesh's content with the stored low-resolution mesh. False when there is none.
    virtual bool LoadLowResMesh(CMesh& mesh) = 0;
    // Clears data, then reads the stored landmark data into it.
    // Out: newerVersion - true when the data was written by a newer program.
    // Returns false when there is none or it cannot be read (data stays empty).
    virtual bool ReadLandmarks(CLandmarkData& data, bool& newerVersion) = 0;
    // Stores the landmark data. False when it cannot be written.
    virtual bool WriteLandmarks(const CLandmarkData& data) = 0;
    // For messages after ReadLandmarks answered false: a text naming the landmark data that does not exist
    // at all, "" when it exists (the read then failed on damaged data). The base answers "".
    virtual std::string DescribeMissingLandmarks() const;
    // True when this back end is the given project item. The base answers false.
    virtual bool RefersToItem(int itemId) const;
    // The specimen's name.
    virtual std::string GetName() const = 0;
    // The blending weight; the base answers 1.
    virtual float GetWeight() const;

protected:
    CMeshInterface() = default;
    CMeshInterface(const CMeshInterface&) = default;
    CMeshInterface& operator=(const CMeshInterface&) = default;
};

} // namespace CMeshBlend
