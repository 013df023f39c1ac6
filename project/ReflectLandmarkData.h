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

// What the user chose when asked because no plane of symmetry was found.
enum class ReflectRelabelChoice
{
    Keep,  // reflect without relabelling
    Cancel // do not reflect
};

// The questions of ReflectSpecimenLandmarks; an empty function counts as No, Keep and silence.
struct CReflectQuestions
{
    // kReflectRelabelQuestion: true to relabel.
    std::function<bool()> askRelabel;
    // Asked when some primitive found no counterpart across either plane, so that relabelling is refused;
    // text says so and offers OK (Keep) and Cancel.
    std::function<ReflectRelabelChoice(const std::string& text)> askAgain;
    // Told after relabelling how many primitives were relabelled and across which plane.
    std::function<void(const std::string& text)> tell;
    // Told, without asking, when the points were only mirrored because the base plane is not complete
    // (ReflectWithoutBasePlaneNote): for a line the user reads beside the result, not a box to dismiss.
    std::function<void(const std::string& text)> note;
};

// The planes through the centre of the base plane's corners that Reflect tries as the specimen's plane of
// symmetry, in this order: the sagittal plane, perpendicular to the base plane's first axis A (the base
// plane laid across the body, as a transverse plane), and the base plane itself, with its mean normal N
// (a base plane laid through the midline).
enum class ESymmetryPlane
{
    Sagittal,
    BasePlane
};

// The reflection of every landmark point across one of the planes of ESymmetryPlane, built from the base
// plane's frame (ComputeReflectionFrame).
// Out: positions - the points' positions; reflected - their mirror images, one per point.
// Returns false when the base plane is not complete or its corners give no direction for the plane's
// normal.
bool ReflectAcrossPlane(const CLandmarkData& data, ESymmetryPlane plane,
                        std::vector<Toolbox::CPoint<float>>& positions,
                        std::vector<Toolbox::CPoint<float>>& reflected);

// Mirrors data's points in x. With a complete base plane, questions.askRelabel is asked whether to
// relabel; on yes every primitive's reflection must land on a clear counterpart of its kind among the
// specimen's own primitives (MatchMirroredPrimitives within tolerance): a left one on its right one, a
// midline one on itself. The sagittal plane is tried first, then the base plane itself. Across the first
// that gives every primitive a counterpart, each takes its counterpart's mirrored points, so that every
// index names the same anatomical place again, and questions.tell gets the count and the plane. When
// neither does, nothing is relabelled: questions.askAgain decides between keeping the mirrored points as
// they are and cancelling. Without a complete base plane the points are only mirrored, nothing is asked,
// and questions.note says so when there are points.
// Returns false when the user cancelled: data then holds the mirrored points and is to be discarded.
bool ReflectSpecimenLandmarks(CLandmarkData& data, float tolerance, const CReflectQuestions& questions);

// The largest distance at which a reflected primitive still meets its counterpart: a fraction
// (kReflectToleranceFraction) of the median distance from each landmark point to its nearest other one,
// so that a counterpart is told from the landmarks beside it whatever the glyph size. Points marked
// missing are left out (their positions are placeholders). 0 for fewer than two distinct points.
float ReflectMatchTolerance(const CLandmarkData& landmarks);
constexpr float kReflectToleranceFraction = 1.0f / 3.0f;

// The messages of ReflectSpecimenLandmarks: the refusal when neither plane can be a plane of symmetry
// (matched and kept primitive counts of the plane that matched more; it ends with kReflectFirstAxisAdvice
// before the choice), and the outcome of relabelling every primitive across plane.
std::string ReflectNoSymmetryQuestion(int matched, int kept);
std::string ReflectRelabelOutcome(int relabelled, ESymmetryPlane plane);
// What Reflect did to a specimen with points whose base plane has only corners of its 4 corners set on
// landmark points: mirrored them under their old labels, why, and how to complete the base plane.
std::string ReflectWithoutBasePlaneNote(int corners);
// What Reflect did to a specimen that is a mirror image of partner, the specimen it is paired with: mirrored
// its landmarks under their own labels, which now fit the partner's as they are, without asking whether to
// relabel them (swapping left and right labels would make the copy a mirror image again), and how to keep
// the copy.
std::string ReflectMirrorImageNote(const std::string& specimen, const std::string& partner);

// Mirrors mesh in x and reverses every triangle's corner order so that it keeps facing outwards; the
// caller updates the mesh's derived data.
void MirrorMesh(CMesh& mesh);

// The refusal's paragraph that leads to the plane: between which corners the base plane's first axis runs
// (the base-plane tool shows their numbers) and that Edit Primitives > Rotate turns it.
extern const char* const kReflectFirstAxisAdvice;

// The question of ReflectSpecimenLandmarks, for the user interface.
extern const char* const kReflectRelabelQuestion;
