#pragma once

#include "fields/TrimAcrossOpenings.h"
#include "toolbox/PointInsidePart.h"
#include "toolbox/TriangleLineSearch.h"
#include "blobs/CBlobBase.h"

#include "toolbox/CMesh.h"

#include <memory>
#include <string>
#include <vector>

// The scans a step of blended fields was made from, asked whether they hold a part at a place: read from
// the meshes blob beside the fields file (the fields pass names its output after its input, BlendOutputPath
// with "e."), each when first needed.
class CStepScans
{
public:
    // fieldsPath: the blended-fields file; step: the step whose meshes are asked.
    CStepScans(std::string fieldsPath, int step);
    ~CStepScans();

    // Whether a scan that adds to the blend (weight above 0) holds the part there: the point lies inside the
    // scan by every line of OddHalfLines for a solid, outside by every line for a cavity (a scan open or
    // holed near the place holds nothing there).
    // False when the scans cannot be read (the meshes blob gone or not of meshes): the part is then judged
    // by its size alone. every: whether every such scan holds it (at least one).
    bool Hold(const CPartInside& part, bool every = false);
    // The scans that add to the blend and hold the part there (as Hold asks each), in the step's order.
    std::vector<int> Holders(const CPartInside& part);

    // The count of meshes of the step (0 when the blob cannot be read), and mesh i as read: null when it
    // adds nothing to the blend (weight 0) or cannot be read.
    int Count();
    const CScanArrays* ScanAt(int i);
    // Mesh i as read, as a mesh: null as ScanAt.
    const CMesh* MeshAt(int i);

private:
    struct Scan : CScanArrays
    {
        std::unique_ptr<CMesh> mesh;                 // as read
        std::vector<int32_t> all;                    // every triangle, for the search
        std::unique_ptr<CTriangleLineSearch> search; // built on the first question
    };
    void Open();
    Scan* Read(int i);
    // Whether scan i (read) holds the part; hits: scratch space.
    bool HoldsAt(int i, const CPartInside& part, std::vector<CTriangleLineSearch::Hit>& hits);

    std::string m_path;
    int m_step;
    bool m_opened = false;
    std::unique_ptr<CBlobBase> m_blob;
    std::vector<char> m_read;
    std::vector<std::unique_ptr<Scan>> m_scans; // each search holds its scan's arrays, which stay put
};

// The path of the meshes blob the fields file at fieldsPath was made from (the inverse of
// BlendOutputPath(path, "e.")); empty when the file's name does not start with "e.".
std::string BlendInputPath(const std::string& fieldsPath);
