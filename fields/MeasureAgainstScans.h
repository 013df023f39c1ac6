#pragma once

#include "fields/StepScans.h"
#include "toolbox/CPoint.h"
#include "toolbox/CTriangleCells.h"
#include "toolbox/LiesInsideSurface.h"
#include "toolbox/PiecePlace.h"

#include <functional>
#include <memory>
#include <vector>

class CMesh;

// How near a blended surface must lie to the scans blended into it to be theirs, in voxels: the blend
// draws a shape every scan holds within about this.
inline constexpr float kOnTheScansVoxels = 3;

// Asked by the measures below whether to go on (a Cancel); false stops them early.
using MeasureGoOn = std::function<bool()>;

// The averaged scans of a step (the meshes of weight above 0) measured against points, each scan's
// triangles bucketed when first asked, or all at once by Prepare. Once Prepare has returned true, To,
// Nearest and Inside may be asked from any number of threads at once; the measures below ask them so from
// ForEach.
class CScanDistances
{
public:
    // voxel: the lattice spacing of the step (> 0). threads: the threads ForEach works on (0: one per core
    // the process may use).
    CScanDistances(CStepScans& scans, float voxel, int threads = 1);
    ~CScanDistances();

    float Voxel() const { return m_voxel; }
    CStepScans& Steps() { return m_scans; }
    // The count of meshes of the step, averaged or not.
    int Count() { return m_scans.Count(); }
    // Mesh i as read; null when it adds nothing to the blend or cannot be read.
    const CScanArrays* ScanAt(int i) { return m_scans.ScanAt(i); }
    // Whether any averaged scan could be read.
    bool Any();
    // The distance from p to averaged scan i when within reach, else infinity (also for a mesh that adds
    // nothing).
    float To(int i, const Toolbox::CPoint<float>& p, float reach);
    // The distance from p to the nearest averaged scan when within reach, else infinity.
    float Nearest(const Toolbox::CPoint<float>& p, float reach);
    // Whether an averaged scan lies within reach of p (Nearest finite), asking no scan after the first that
    // does.
    bool AnyWithin(const Toolbox::CPoint<float>& p, float reach);
    // Whether p lies inside averaged scan i by most lines (false for a mesh that adds nothing).
    bool Inside(int i, const Toolbox::CPoint<float>& p);

    // Reads every scan and buckets each averaged scan's triangles (the scans side by side on the threads),
    // so that the queries above only read. goOn (empty: never asked) is asked on the calling thread about
    // every 20 ms; false once it answered stop (the scans not bucketed then are bucketed when first
    // asked). Once done, returns true at once.
    bool Prepare(const MeasureGoOn& goOn = {});
    // Calls measure(i) once for every i in 0 .. count - 1 on the threads, in chunks of consecutive i, and
    // returns when all have returned; measure must only read what the threads share and write only what is
    // i's own, so that the result is the same on any count of threads. goOn (empty: never asked) is asked on
    // the calling thread about every 20 ms; false once it answered stop (some i are then not measured).
    // chunk: how many consecutive i a thread takes at once (0: enough for measures of a point each; 1 for
    // few calls of long work each).
    // Share() meanwhile tells how far the calls have come. An exception of measure (std::bad_alloc) is
    // rethrown here.
    bool ForEach(int count, const MeasureGoOn& goOn, const std::function<void(int i)>& measure,
                 int chunk = 0);
    // The share of the calls of the running ForEach (or of the scans of Prepare) that have returned, 0 to
    // 1, as it stood when goOn was last asked: for goOn to report.
    double Share() const { return m_share; }
    // Share() back to 0, for a new measure.
    void RestartShare() { m_share = 0; }

private:
    CStepScans& m_scans;
    float m_voxel;
    int m_threads;
    bool m_prepared = false;
    double m_share = 0;
    std::vector<std::unique_ptr<CTriangleCells>> m_cells;
    std::vector<std::unique_ptr<CMostlyInside>> m_inside;
};

// Whether the scans hold a piece of surface (its triangles): half of its vertices at least lie within
// kOnTheScansVoxels of an averaged scan.
bool ScansHoldPiece(CScanDistances& scans, const CMesh& surface, const std::vector<int>& piece);

// Whether the scans hold a piece apart from the blended surface (its triangles): they hold it
// (ScansHoldPiece), and when it is closed, a scan's surface passes inside it (nearer a point of the region it
// encloses than its own wall: a thin part of theirs the blend cut apart) or a scan holds it as a solid. A
// bubble the blend draws between walls a few voxels apart (in a narrow slot) lies near the scans all over,
// but no scan holds surface inside it.
bool ScansHoldPieceApart(CScanDistances& scans, const CMesh& surface, const std::vector<int>& piece);

// What DropPiecesNoScanHolds left out.
struct CBubbles
{
    int pieces = 0;
    int triangles = 0;
    std::vector<CPiecePlace> places; // of each piece left out
};

// Leaves out of surface every connected piece but the largest that the scans do not hold
// (ScansHoldPiece): a surface of the blend alone, as a bubble beside an opening.
// Cost: a distance query per vertex of the pieces besides the largest, the pieces side by side on the
// scans' threads (ForEach).
// goOn (empty: never asked) is asked about every 20 ms; where it answers false, surface is left as it was.
CBubbles DropPiecesNoScanHolds(CMesh& surface, CScanDistances& scans, const MeasureGoOn& goOn = {});

// A part of an averaged scan that the blended surface lacks: surface of the scan far from it, or a closed
// part of the scan (a solid held inside it, a cavity) that it does not hold.
struct CLackingPart
{
    int mesh = 0; // the scan, as the step lists its meshes; -1: surface of the blend no scan holds
    //                    (FindSurfaceNoScanHolds), its triangles, farthest vertex and how far it lies
    int triangles = 0; // the scan's triangles with a corner in the part
    // Surface far off: how far its farthest vertex lies from the surface (at most kLackingReach), and where
    // that vertex is. A closed part: 0, and a point of the region it encloses.
    float voxels = 0;
    Toolbox::CPoint<float> where;
    bool closed = false; // a closed part, facing out (solid) or in (a cavity)
    bool solid = false;
    float thickness = 0; // a closed part's 3 volume / area (a ball's radius), in voxels
    // Whether every averaged scan holds the part; a closed part only some hold (the blend of the weights drew
    // it away) lists them in heldBy, in the step's order.
    bool every = true;
    std::vector<int> heldBy;
    // Surface far off that holds a vertex of the scan's open rim: the average ends short of the scan at an
    // opening, which no finer lattice mends.
    bool atRim = false;
};

// A closed part's size across as the words say it, in voxels: twice its 3 volume / area (a ball's
// diameter), for a cavity and a solid alike.
inline float PartAcross(const CLackingPart& part)
{
    return 2 * part.thickness;
}

// The farthest a lacking part is measured from the surface, in voxels.
inline constexpr float kLackingReach = 100;

// The parts of the averaged scans that surface lacks and every averaged scan holds, in the order of the
// scans, then of their first vertex:
//  - vertices of a scan farther than kOnTheScansVoxels from surface, not in the region it encloses (a
//    part inside the shape, as the wall of a ball half sunk into it, is no surface of the shape), and
//    nearer every other averaged scan than half that distance; joined through the scan's triangles; atRim
//    where one of them lies on the scan's open rim (an edge of one triangle);
//  - closed parts of a scan besides its largest (a solid held in a socket, a cavity) whose region the
//    surface does not hold (a point of it outside the surface for a solid, inside for a cavity), with the
//    averaged scans that hold such a part there (CStepScans::Holders): every one (the lattice cannot draw
//    it), or some (the blend of the weights drew it away; every is then false).
// Surface of a part held by some scans only (the scans differ there) is not listed.
// Cost: a distance query per vertex of the averaged scans, and lines cast for those far from surface and
// for each closed part; the vertices on the scans' threads (ForEach), with the same parts on any count.
// goOn (empty: never asked) is asked about every 20 ms; where it answers false, the parts found so
// far are returned (the caller knows it stopped).
std::vector<CLackingPart> FindLackingParts(CScanDistances& scans, const CMesh& surface,
                                           const MeasureGoOn& goOn = {});

// Whether no averaged scan holds the point p of a blended surface: it lies farther than voxels (in lattice
// spacings) from every averaged scan and on the same side of all of them (inside all, or outside all, by
// most lines; where the scans differ, the surface between them is theirs). False when no scan was read.
// Cost: a distance query, and lines cast through each scan when p is far from every one.
bool NoScanHolds(CScanDistances& scans, const Toolbox::CPoint<float>& p, float voxels);

// How far from every scan the surface of the blend alone lies, in voxels: nearer, the blend's own rounding
// (of a corner where a single-layer part meets the body) is the scans' shape.
inline constexpr float kUnheldVoxels = 5;

// The surface of the blend alone that stays in surface: regions of its vertices no scan holds (NoScanHolds,
// farther than kUnheldVoxels), joined through its triangles, listed as parts of mesh -1 (how far each
// reaches is measured up to kUnheldReach voxels).
// Cost: a distance query per vertex of surface, and lines cast for those far from every scan; the
// vertices on the scans' threads (ForEach), with the same parts on any count.
inline constexpr float kUnheldReach = 20;
// goOn: as for FindLackingParts.
std::vector<CLackingPart> FindSurfaceNoScanHolds(CScanDistances& scans, const CMesh& surface,
                                                 const MeasureGoOn& goOn = {});
