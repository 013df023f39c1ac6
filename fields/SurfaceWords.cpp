/*
 * Turns the surface pass's findings into log sentences: pieces dropped, openings left open and
 * parts lacking. The first two functions build strings and leave the places to DescribePlaces and
 * DescribePlace, which get the voxel size and frame. DescribeLackingPart streams its own
 * coordinates and chooses its wording from the part's mesh, closed, solid and every fields.
 */
#include "fields/SurfaceWords.h"

#include <sstream>

// See SurfaceWords.h.
std::string DescribeBubbles(const CBubbles& bubbles, double voxel, const CPlaceInFrame& place)
{
    // One piece drops the plural and the "in all", as its triangles need no summing up.
    const bool one = bubbles.pieces == 1;
    return "The blended surface left out " + std::to_string(bubbles.pieces) + (one ? " piece" : " pieces") +
           " that no specimen holds (" + std::to_string(bubbles.triangles) + " triangles" +
           (one ? "" : " in all") + ", more than " + std::to_string(static_cast<int>(kOnTheScansVoxels)) +
           " voxels from every specimen; " + DescribePlaces(bubbles.places, voxel, place) +
           "): surface of the blend alone.";
}

// The closing words for what TrimAcrossOpenings removed.
std::string DescribeTrimmedOpenings(const CTrimmedOpenings& trimmed, double voxel, const CPlaceInFrame& place)
{
    std::string words = "The blended surface is left open where the specimens are open, " +
                        DescribePlace(trimmed.lidPlace, voxel, place) + ": " + std::to_string(trimmed.lid) +
                        " triangles that would close it there are left out";
    // The clause about hanging triangles appears only when some were removed; the full stop is
    // added after it either way.
    if (trimmed.unheld > 0)
        words += ", and so are " + std::to_string(trimmed.unheld) +
                 (trimmed.unheld == 1 ? " triangle" : " triangles") + " hanging from them more than " +
                 std::to_string(static_cast<int>(kOffTheScanVoxels)) +
                 " voxels from every specimen (surface of the blend alone at the opening's rim)";
    return words + ".";
}

std::string DescribeLackingPart(const CLackingPart& part)
{
    std::ostringstream words;
    // Three significant digits for the floating-point values, so 12.345 prints as 12.3; integer
    // counts print in full.
    words.precision(3);
    // A negative mesh marks surface that belongs to no mesh, so this returns before the mesh
    // number and the holders are worded.
    if (part.mesh < 0)
    {
        words << "Surface of the blend alone: " << part.triangles << " triangles around (" << part.where.x
              << ", " << part.where.y << ", " << part.where.z << "), reaching " << part.voxels
              << " voxels from every mesh, is held by no mesh.";
        return words.str();
    }
    // Mesh indices count from 0 and the log from 1, here and in the list of holders.
    words << "Mesh " << part.mesh + 1 << ": ";
    // Only a closed part is called solid or cavity and given a size across; an open one is given
    // its reach from the blended surface.
    if (part.closed)
        words << (part.solid ? "a solid part of " : "a cavity of ") << part.triangles << " triangles around ("
              << part.where.x << ", " << part.where.y << ", " << part.where.z << "), " << PartAcross(part)
              << " voxels across,";
    else
        words << "a part of " << part.triangles << " triangles around (" << part.where.x << ", "
              << part.where.y << ", " << part.where.z << "), reaching " << part.voxels
              << " voxels from the blended surface,";
    if (part.every)
        words << " held by every mesh, is lacking from the blended surface.";
    else
    {
        words << " held by mesh";
        // With heldBy 0 and 2 this writes "held by mesh 1, 3 alone".
        for (std::size_t k = 0; k < part.heldBy.size(); ++k)
            words << (k == 0 ? " " : ", ") << part.heldBy[k] + 1;
        words << " alone, is blended away by the weights.";
    }
    return words.str();
}
