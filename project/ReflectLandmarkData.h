#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CLandmarkData;
class CMesh;

// The frame of a specimen's base plane used to match mirrored landmarks to unmirrored ones: A along the
// plane's columns, N its mean normal (a quarter of the corner cross products of c0, c1, c3, c2), C = A x N,
// each normalised, and the centre of the four corners.
struct CReflectionFrame
{
    Toolbox::CVector<float> A;
    Toolbox::CVector<float> N;
    Toolbox::CVector<float> C;
    Toolbox::CPoint<float> centre;
};

// The frame of the corners at indices (base-plane order) of points.
// Precondition: every index lies in points.
CReflectionFrame ComputeReflectionFrame(const std::array<int, 4>& indices,
                                        const std::vector<Toolbox::CPoint<float>>& points);

// Mirrors the landmark points in x (positions, ray origins and directions, normals; flags kept) and
// expresses both the unmirrored and the mirrored positions in base-plane frames: the unmirrored in the
// specimen's frame, the mirrored in the mirrored frame with A and N turned back, so that a left point and
// its right counterpart get nearby coordinates.
// In:  write - replace the data's points by the mirrored ones (no re-projection); rebuild - give both lists
//      in world coordinates of the unmirrored frame instead of frame coordinates.
// Out: unmirrored, mirrored - one entry per point.
// Returns false, changing nothing, when the base plane is not complete (or names a point that is not
// there).
bool ReflectLandmarkData(CLandmarkData& data, std::vector<Toolbox::CPoint<float>>& unmirrored,
                         std::vector<Toolbox::CPoint<float>>& mirrored, bool write, bool rebuild);

// What the user chose when asked again because the base plane cannot be a plane of symmetry.
enum class ReflectRelabelChoice
{
    Relabel, // relabel the primitives that found a counterpart anyway
    Keep,    // reflect without relabelling
    Cancel   // do not reflect
};

// The questions of ReflectSpecimenLandmarks; an empty function counts as No, Keep and silence.
struct CReflectQuestions
{
    // kReflectRelabelQuestion: true to relabel.
    std::function<bool()> askRelabel;
    // Asked when most primitives found no counterpart; text says so and what each answer does. With
    // canRelabel false no primitive found one, and only Keep and Cancel are offered.
    std::function<ReflectRelabelChoice(const std::string& text, bool canRelabel)> askAgain;
    // Told after relabelling how many primitives were relabelled and how many kept.
    std::function<void(const std::string& text)> tell;
};

// Mirrors data's points in x. With a complete base plane, questions.askRelabel is asked whether to
// relabel; on yes each primitive whose mirror image lies on a clear counterpart of its kind within
// tolerance (MatchMirroredPrimitives) takes the counterpart's mirrored points, so that it names the same
// anatomical place again, and every other primitive keeps its mirrored points. When most primitives found
// no counterpart, questions.askAgain decides; after relabelling questions.tell gets the counts. Without a
// complete base plane the points are only mirrored and nothing is asked.
// Returns false when the user cancelled: data then holds the mirrored points and is to be discarded.
bool ReflectSpecimenLandmarks(CLandmarkData& data, float tolerance, const CReflectQuestions& questions);

// The largest distance at which a mirrored primitive still meets its counterpart on this specimen: ten
// times its size measure (GetMeshDataScale), about 4 % of a cube's diagonal.
float ReflectMatchTolerance(const CMesh& mesh, const CLandmarkData& landmarks);

// The messages of ReflectSpecimenLandmarks for matched and kept primitive counts: the question asked
// again when the base plane cannot be a plane of symmetry, and the outcome of relabelling.
std::string ReflectNoSymmetryQuestion(int matched, int kept);
std::string ReflectRelabelOutcome(int matched, int kept);

// Mirrors mesh in x and reverses every triangle's corner order so that it keeps facing outwards; the
// caller updates the mesh's derived data.
void MirrorMesh(CMesh& mesh);

// The question of ReflectSpecimenLandmarks, for the user interface.
extern const char* const kReflectRelabelQuestion;
