#pragma once

#include "fields/TrimAcrossOpenings.h"
#include "toolbox/PointInsidePart.h"
#include "toolbox/TriangleLineSearch.h"

#include <memory>
#include <string>
#include <vector>

// The scans a step of blended fields was made from, asked whether they hold a part at a place: read from
// the meshes blob beside the fields file (the fields pass names its output after its input, BlendOutputPath
// with "e."), on the first question only.
class CStepScans
{
public:
    // fieldsPath: the blended-fields file; step: the step whose meshes are asked.
    CStepScans(std::string fieldsPath, int step);
    ~CStepScans();

    // Whether a scan that adds to the blend (weight above 0) holds the part there: the point lies inside the
    // scan (LiesMostlyInsideSurface, which holes and folds do not sway) for a solid, outside for a cavity.
    // False when the scans cannot be read (the meshes blob gone or not of meshes): the part is then judged
    // by its size alone.
    bool Hold(const CPartInside& part);

    // The scans that add to the blend, as read (none when they cannot be read).
    std::vector<const CScanArrays*> Scans();

private:
    struct Scan : CScanArrays
    {
        std::vector<int32_t> all;                    // every triangle, for the search
        std::unique_ptr<CTriangleLineSearch> search; // built on the first question
    };
    void Read();

    std::string m_path;
    int m_step;
    bool m_read = false;
    std::vector<std::unique_ptr<Scan>> m_scans; // each search holds its scan's arrays, which stay put
};

// The path of the meshes blob the fields file at fieldsPath was made from (the inverse of
// BlendOutputPath(path, "e.")); empty when the file's name does not start with "e.".
std::string BlendInputPath(const std::string& fieldsPath);
