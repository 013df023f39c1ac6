/*
 * Mirrors a specimen's landmarks in x and, if the user agrees, reassigns the mirrored points among
 * the indices. ReflectSpecimenLandmarks drives this: it keeps an unmirrored copy, writes the
 * mirrored points, then has RelabellingAcross try one plane and, if needed, the other on that
 * copy. Both planes come from the frame that ComputeReflectionFrame builds on the four base-plane
 * corners, so HasCompleteBasePlane must pass before the corners serve as indices.
 * ReflectLandmarkData uses the same frame but returns coordinates and relabels nothing. The other
 * functions derive the matching tolerance, mirror a mesh and word the messages.
 */
#include "project/ReflectLandmarkData.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CountBasePlaneCorners.h"
#include "project/MatchMirroredPrimitives.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this source file.
const char* const kReflectRelabelQuestion =
    "Reflecting the landmark primitives will change the relative positions of the primitives with respect to "
    "the atlas. Tessorel can try to determine how the primitives were reflected and fix them, however, this "
    "does not always work correctly.\r\n\r\nDo you want Tessorel to try to fix the reflected primitives (if "
    "you're not sure, select YES)?";

namespace
{

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// The corner indices are range-checked as well, because ComputeReflectionFrame indexes the point
// list with them unchecked.
bool HasCompleteBasePlane(const CLandmarkData& data)
{
    const CBasePlane& plane = data.GetBasePlane();
    if (!plane.IsComplete())
        return false;
    for (const int index : plane.GetPointIndices())
        if (index < 0 || index >= data.GetNumberOfPoints())
            return false;
    return true;
}

// Takes the point by value, so the caller's point stays as it was and the fields not negated here
// are carried over. The ray and the normal must turn with the position or they would no longer
// belong to it.
CLandmarkPoint Mirror(CLandmarkPoint point)
{
    point.position.x = -point.position.x;
    point.rayOrigin.x = -point.rayOrigin.x;
    point.rayDirection.x = -point.rayDirection.x;
    point.normal.x = -point.normal.x;
    return point;
}

// Projects the offset from the centre onto each axis. Dividing by the squared length makes the
// result a multiple of the axis, so it also holds for an axis that is not exactly of unit length.
// The three values are separate projections, which describe the point fully because the axes are
// perpendicular.
Point FrameCoordinates(const CReflectionFrame& f, const Point& p)
{
    const Vector d = p - f.centre;
    return Point(d.Dot(f.A) / f.A.Dot(f.A), d.Dot(f.N) / f.N.Dot(f.N), d.Dot(f.C) / f.C.Dot(f.C));
}

// The inverse of FrameCoordinates when given the same frame; with another frame it carries the
// point over to that frame's place and orientation.
Point FromFrame(const CReflectionFrame& f, const Point& c)
{
    return f.centre + f.A * c.x + f.N * c.y + f.C * c.z;
}

// "1 landmark primitive" or "n landmark primitives".
std::string Primitives(int n)
{
    return std::to_string(n) + (n == 1 ? " landmark primitive" : " landmark primitives");
}

} // namespace

// For corners (0,0,0), (2,0,0), (0,2,0), (2,2,0) the result is A = (1,0,0), N = (0,0,1), C =
// (0,-1,0) and the centre (1,1,0). The order of the indices matters: exchanging the first pair
// with the second turns N round.
CReflectionFrame ComputeReflectionFrame(const std::array<int, 4>& indices, const std::vector<Point>& points)
{
    const Point& c0 = points[static_cast<std::size_t>(indices[0])];
    const Point& c1 = points[static_cast<std::size_t>(indices[1])];
    const Point& c2 = points[static_cast<std::size_t>(indices[2])];
    const Point& c3 = points[static_cast<std::size_t>(indices[3])];
    CReflectionFrame frame;
    frame.A = ((c1 - c0) + (c3 - c2)) * 0.5f;
    // The four products go round the quadrilateral in the order c0, c1, c3, c2, so they add up
    // instead of cancelling. Their sum is parallel to the cross product of the two diagonals, and
    // A is half the difference of those diagonals, so A and N are perpendicular even when the
    // corners do not lie in one plane.
    frame.N = (CrossProduct(c1 - c0, c2 - c0) + CrossProduct(c3 - c1, c0 - c1) +
               CrossProduct(c2 - c3, c1 - c3) + CrossProduct(c0 - c2, c3 - c2)) *
              0.25f;
    // Taken before normalising, which is harmless as lengths do not change the direction of C.
    frame.C = CrossProduct(frame.A, frame.N);
    frame.A.Normalize();
    frame.N.Normalize();
    frame.C.Normalize();
    Point sum = c0;
    for (const Point* c : {&c1, &c2, &c3})
    {
        sum.x += c->x;
        sum.y += c->y;
        sum.z += c->z;
    }
    frame.centre = Point(sum.x / 4, sum.y / 4, sum.z / 4);
    return frame;
}

bool ReflectLandmarkData(CLandmarkData& data, std::vector<Point>& unmirrored, std::vector<Point>& mirrored,
                         bool write, bool rebuild)
{
    if (!HasCompleteBasePlane(data))
        return false;
    const int n = data.GetNumberOfPoints();
    unmirrored.assign(static_cast<std::size_t>(n), Point());
    mirrored.assign(static_cast<std::size_t>(n), Point());
    for (int i = 0; i < n; ++i)
    {
        // Both positions are taken before SetPoint replaces the point, so unmirrored holds the old
        // place even when write is set.
        const CLandmarkPoint reflected = Mirror(data.GetPoint(i));
        unmirrored[static_cast<std::size_t>(i)] = data.GetPoint(i).position;
        mirrored[static_cast<std::size_t>(i)] = reflected.position;
        if (write)
            data.SetPoint(i, reflected, false);
    }
    const std::array<int, 4>& indices = data.GetBasePlane().GetPointIndices();
    const CReflectionFrame frame1 = ComputeReflectionFrame(indices, unmirrored);
    CReflectionFrame frame2 = ComputeReflectionFrame(indices, mirrored);
    // Mirroring reverses the sense of a cross product, so N of the mirrored corners comes out
    // opposite to the mirror image of N, and turning it round restores that. Turning A as well
    // gives the first coordinate the other sign: a point at (3, 1, 2) in frame1 has its mirror
    // image at (-3, 1, 2) in frame2, where its counterpart on the other side is expected. C needs
    // no change, since A x N is the same with both factors negated.
    frame2.A = frame2.A * -1.0f;
    frame2.N = frame2.N * -1.0f;
    for (std::size_t i = 0; i < unmirrored.size(); ++i)
    {
        unmirrored[i] = FrameCoordinates(frame1, unmirrored[i]);
        mirrored[i] = FrameCoordinates(frame2, mirrored[i]);
        // Both lists go back through frame1, not each through its own frame; this lays the
        // mirrored points over the unmirrored specimen.
        if (rebuild)
        {
            unmirrored[i] = FromFrame(frame1, unmirrored[i]);
            mirrored[i] = FromFrame(frame1, mirrored[i]);
        }
    }
    return true;
}

bool ReflectAcrossPlane(const CLandmarkData& data, ESymmetryPlane plane, std::vector<Point>& positions,
                        std::vector<Point>& reflected)
{
    if (!HasCompleteBasePlane(data))
        return false;
    const int n = data.GetNumberOfPoints();
    positions.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        positions[static_cast<std::size_t>(i)] = data.GetPoint(i).position;
    const CReflectionFrame frame = ComputeReflectionFrame(data.GetBasePlane().GetPointIndices(), positions);
    const Vector normal = plane == ESymmetryPlane::Sagittal ? frame.A : frame.N;
    // Corners on one line or at one point leave an axis without a direction. Whether normalising
    // then gives zeros or NaN, the squared length is not close to 1 and the plane is refused. By
    // this time positions is already filled, while reflected is untouched.
    if (!std::isfinite(normal.SquaredLength()) || std::abs(normal.SquaredLength() - 1.0f) > 1e-3f)
        return false;
    reflected.resize(positions.size());
    // Subtracts twice the signed distance to the plane. With normal (1,0,0) and a centre at x = 1,
    // a point at x = 4 is 3 away and lands at 4 - 6 = -2, as far on the other side. This needs a
    // unit normal, which the test above ensures.
    for (std::size_t i = 0; i < positions.size(); ++i)
        reflected[i] = positions[i] - normal * (2.0f * (positions[i] - frame.centre).Dot(normal));
    return true;
}

namespace
{

// The relabelling across plane; none matched when the plane cannot be built.
CMirrorRelabelling RelabellingAcross(const CLandmarkData& data, ESymmetryPlane plane, float tolerance)
{
    std::vector<Point> positions;
    std::vector<Point> reflected;
    if (!ReflectAcrossPlane(data, plane, positions, reflected))
    {
        // Corners on one line or at one point span no plane: no primitive can meet a counterpart.
        positions.assign(static_cast<std::size_t>(data.GetNumberOfPoints()), Point());
        // The infinite x puts each reflected point at an infinite distance from the zeroed
        // positions, beyond a finite tolerance. The matcher still runs, so the caller gets an
        // ordinary result with its counts.
        reflected.assign(positions.size(), Point(std::numeric_limits<float>::infinity(), 0, 0));
    }
    return MatchMirroredPrimitives(data, positions, reflected, tolerance);
}

} // namespace

bool ReflectSpecimenLandmarks(CLandmarkData& data, float tolerance, const CReflectQuestions& questions)
{
    // Decided before the points are touched, and used below both to leave early and to allow the
    // relabelling.
    const bool hasCorners = HasCompleteBasePlane(data);
    // Matching reads the unmirrored specimen; the mirrored points are written after it.
    const CLandmarkData unmirrored = data;
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
        data.SetPoint(i, Mirror(data.GetPoint(i)), false);
    // Without a base plane there is no plane of symmetry to relabel by: the points are only mirrored.
    if (!hasCorners)
    {
        if (questions.note && data.GetNumberOfPoints() > 0)
            questions.note(ReflectWithoutBasePlaneNote(CountBasePlaneCorners(data)));
        return true;
    }
    // The points are already mirrored here, so answering No is a success that keeps the old
    // labels.
    if (!questions.askRelabel || !questions.askRelabel())
        return true;
    ESymmetryPlane plane = ESymmetryPlane::Sagittal;
    CMirrorRelabelling relabelling = RelabellingAcross(unmirrored, plane, tolerance);
    if (!relabelling.CanBeSymmetryPlane())
    {
        CMirrorRelabelling across = RelabellingAcross(unmirrored, ESymmetryPlane::BasePlane, tolerance);
        // The base plane also takes over when it fails but matched more, so that the refusal
        // reports the better attempt: with 2 matched across the sagittal plane and 5 across the
        // base plane, the message counts from the 5. On a tie the sagittal result stays.
        if (across.CanBeSymmetryPlane() || across.matched > relabelling.matched)
        {
            relabelling = std::move(across);
            plane = ESymmetryPlane::BasePlane;
        }
    }
    if (!relabelling.CanBeSymmetryPlane())
    {
        // Relabelling some primitives and not others would put labels on the wrong side: none is.
        const ReflectRelabelChoice choice =
            questions.askAgain
                ? questions.askAgain(ReflectNoSymmetryQuestion(relabelling.matched, relabelling.kept))
                : ReflectRelabelChoice::Keep;
        return choice != ReflectRelabelChoice::Cancel;
    }
    // The sources are read from a copy because relabelling mostly swaps points: if 3 and 7 trade
    // places, writing 3 first would destroy the point that 7 still has to receive. The copy is
    // taken after mirroring, so the points moved are the mirrored ones.
    const std::vector<CLandmarkPoint> copy = data.GetPoints();
    for (std::size_t i = 0; i < relabelling.source.size(); ++i)
        if (relabelling.source[i] != static_cast<int>(i))
            data.SetPoint(static_cast<int>(i), copy[static_cast<std::size_t>(relabelling.source[i])], false);
    if (questions.tell)
        questions.tell(ReflectRelabelOutcome(relabelling.matched, plane));
    return true;
}

// Compares each point with every other, so the time grows with the square of the number of points.
float ReflectMatchTolerance(const CLandmarkData& landmarks)
{
    // Each point's distance to its nearest other point (points at one place count once).
    const int n = landmarks.GetNumberOfPoints();
    std::vector<float> nearest;
    for (int i = 0; i < n; ++i)
    {
        if (landmarks.GetPoint(i).missing)
            continue;
        float best = std::numeric_limits<float>::infinity();
        for (int j = 0; j < n; ++j)
        {
            if (landmarks.GetPoint(j).missing)
                continue;
            const float d = (landmarks.GetPoint(i).position - landmarks.GetPoint(j).position).Length();
            // A distance of zero is skipped, which leaves out the point itself as well as others
            // at the same place; otherwise the nearest distance would be 0 throughout.
            if (d > 0 && d < best)
                best = d;
        }
        if (std::isfinite(best))
            nearest.push_back(best);
    }
    if (nearest.empty())
        return 0;
    // nth_element orders just enough to put the median in place. With an even count the upper of
    // the two middle values is used: 3, 6, 9, 12 gives 9 and so a tolerance of about 3.
    const auto middle = nearest.begin() + static_cast<std::ptrdiff_t>(nearest.size() / 2);
    std::nth_element(nearest.begin(), middle, nearest.end());
    return kReflectToleranceFraction * *middle;
}

const char* const kReflectFirstAxisAdvice =
    "Reflect takes the base plane's first axis for the specimen's left-right axis: it runs from corner 1 to "
    "corner 2 of the base plane (and from corner 3 to corner 4), as the base-plane tool numbers the corners "
    "in the panes, and the sagittal plane tried stands across it. If the specimen's left and right lie along "
    "the other side of the base plane, turn the base plane with Edit Primitives > Rotate and reflect again.";

std::string ReflectNoSymmetryQuestion(int matched, int kept)
{
    const int total = matched + kept;
    std::string text = "Neither the sagittal plane nor the base plane can be a plane of symmetry of this "
                       "specimen: ";
    // The single primitive is handled first to avoid the wording "none of its 1". With 4 matched
    // and 1 kept, the last branch writes "1 of its 5 landmark primitives has a mirror image that
    // lies on no primitive of the same kind".
    if (total == 1 && matched == 0)
        text += "the mirror image of its one landmark primitive lies on no primitive of the same kind.";
    else if (matched == 0)
        text += "none of its " + Primitives(total) +
                " has a mirror image that lies on a primitive of the same kind.";
    else
        text += std::to_string(kept) + " of its " + Primitives(total) +
                (kept == 1 ? " has a mirror image that lies" : " have mirror images that lie") +
                " on no primitive of the same kind, so their labels would end up on the wrong side.";
    return text + " No landmark is relabelled.\r\n\r\n" + kReflectFirstAxisAdvice +
           "\r\n\r\nSelect OK to reflect the specimen without relabelling, or Cancel to stop.";
}

std::string ReflectRelabelOutcome(int relabelled, ESymmetryPlane plane)
{
    if (relabelled == 0)
        return "The specimen has no landmark primitives to relabel.";
    const std::string across =
        plane == ESymmetryPlane::Sagittal ? " across the sagittal plane" : " across the base plane";
    return relabelled == 1 ? "The landmark primitive was relabelled" + across +
                                 ": its mirror image lies on a primitive of the same kind."
                           : "All " + Primitives(relabelled) + " were relabelled" + across +
                                 ": their mirror images lie on primitives of the same kind.";
}

void MirrorMesh(CMesh& mesh)
{
    // Negating one coordinate turns a counterclockwise triangle clockwise. Exchanging the second
    // and third corners turns it back, so the two loops belong together: running one without the
    // other would leave the surface inside out.
    static const int kReversed[3] = {0, 2, 1};
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        mesh.GetVertex(v).x = -mesh.GetVertex(v).x;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        mesh.GetTriangle(t).Permute(kReversed);
}

std::string ReflectWithoutBasePlaneNote(int corners)
{
    // The verb is part of each variant because it has to agree with the count: 1 gives "only 1 of
    // its 4 corners is", 3 gives "only 3 of its 4 corners are".
    const std::string set = corners == 0   ? "none of its 4 corners is"
                            : corners == 1 ? "only 1 of its 4 corners is"
                                           : "only " + std::to_string(corners) + " of its 4 corners are";
    return "Reflected: the landmarks were mirrored but keep their labels, so a left landmark now lies on the "
           "right under its old label. They were not matched to their mirror partners because the base "
           "plane is not complete (" +
           set +
           " set on a landmark). To complete it, choose Reference Planes > "
           "Define transverse (axial) plane, Shift+drag each numbered corner onto a landmark, then reflect "
           "again.";
}

// Composes text from the two names alone; the caller has to establish that the specimens are
// mirror images.
std::string ReflectMirrorImageNote(const std::string& specimen, const std::string& partner)
{
    return "Reflected: \"" + specimen + "\" is a mirror image of \"" + partner +
           "\", the specimen it is paired with, so its landmarks were mirrored with it and keep their "
           "labels: "
           "they now fit those of \"" +
           partner +
           "\" as they are. Relabelling them (swapping left and right) was not offered, as it would make the "
           "copy a mirror image again. Keep it with Project > Import from C > Blue surface.";
}
