/*
 * Sorts a mesh's set triangles into drawable ones, ones without area and ones on a vertex that is
 * not finite, and words the outcome for the user. DescribeMeshDrawing first counts the vertices
 * that are not finite, then lets CountTriangles fill the triangle counts, because the text is
 * chosen from both. When no triangle is drawable, NothingToDraw names the reason; otherwise a text
 * is written only if some vertex is not finite.
 */
#include "toolbox/DescribeMeshDrawing.h"

#include "toolbox/CMesh.h"

#include <cmath>

namespace
{

bool IsFinite(const Toolbox::CPoint<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Also used to make a verb agree with its number, as in "1 has" and "2 have".
std::string Count(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void CountTriangles(const CMesh& mesh, CMeshDrawingReport& report)
{
    for (int j = 0; j < mesh.GetTriangleCount(); ++j)
    {
        if (!mesh.IsTriangleSet(j))
            continue;
        const TRI& triangle = mesh.GetTriangle(j);
        const Toolbox::CPoint<float>& a = mesh.GetVertex(triangle.GetVertex(0));
        const Toolbox::CPoint<float>& b = mesh.GetVertex(triangle.GetVertex(1));
        const Toolbox::CPoint<float>& c = mesh.GetVertex(triangle.GetVertex(2));
        // Must come before the area test: a normal that is not a number fails the comparison with
        // 0 and would be counted as a triangle without area.
        if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c))
        {
            ++report.trianglesOnNonFinite;
            continue;
        }
        // The length of this cross product is twice the area, so it is 0 when corners meet or lie
        // on a line. It is computed in float, so a triangle small enough for the products to
        // underflow counts as degenerate too.
        const Toolbox::CVector<float> normal = Toolbox::CrossProduct<float>(b - a, c - a);
        if (normal.Length() > 0.0f)
            ++report.drawableTriangles;
        else
            ++report.degenerateTriangles;
    }
}

// Expects a report without drawable triangles. The cases run from the most basic cause to the most
// detailed, and the first that fits gives the text.
std::string NothingToDraw(const CMesh& mesh, const CMeshDrawingReport& report, const std::string& name)
{
    const int vertices = mesh.GetVertexCount();
    if (vertices == 0)
        return name + ": the mesh has no vertices, so there is nothing to draw.";
    // The test for an empty mesh has to come first, as 0 of 0 vertices would match here as well.
    if (report.nonFiniteVertices == vertices)
        return name + ": none of the mesh's " + Count(vertices, "vertex", "vertices") +
               " has finite coordinates (each has a coordinate that is not a number or is infinite), so "
               "there is nothing to draw.";
    // With no drawable triangles, these two counts together are all the set triangles.
    const int set = report.trianglesOnNonFinite + report.degenerateTriangles;
    if (set == 0)
        return name + ": the mesh has " + Count(vertices, "vertex", "vertices") +
               " but no triangles, so there is no surface to draw.";
    if (set == 1)
        return name + ": the mesh's one triangle cannot be drawn: it " +
               (report.degenerateTriangles == 1 ? "has no area (corners that meet or lie on a line)"
                                                : "uses a vertex that is not finite") +
               ". There is no surface to draw.";
    // Two triangles without area and one on a bad vertex read "2 have no area (...) and 1 uses a
    // vertex that is not finite".
    std::string why;
    if (report.degenerateTriangles > 0)
        why = Count(report.degenerateTriangles, "has", "have") +
              " no area (corners that meet or lie on a line)";
    if (report.trianglesOnNonFinite > 0)
        why += (why.empty() ? "" : " and ") + Count(report.trianglesOnNonFinite, "uses", "use") +
               " a vertex that is not finite";
    return name + ": none of the mesh's " + Count(set, "triangle", "triangles") + " can be drawn: " + why +
           ". There is no surface to draw.";
}

} // namespace

CMeshDrawingReport DescribeMeshDrawing(const CMesh& mesh, const std::string& name)
{
    CMeshDrawingReport report;
    for (const Toolbox::CPoint<float>& p : mesh.GetVertices())
    {
        if (!IsFinite(p))
            ++report.nonFiniteVertices;
    }
    CountTriangles(mesh, report);
    report.drawsNothing = report.drawableTriangles == 0;
    if (report.drawsNothing)
    {
        report.text = NothingToDraw(mesh, report, name);
        return report;
    }
    // Triangles without area are not mentioned here; they show only in the report's count.
    if (report.nonFiniteVertices > 0)
        report.text = name + ": " + std::to_string(report.nonFiniteVertices) + " of the mesh's " +
                      Count(mesh.GetVertexCount(), "vertex", "vertices") +
                      (report.nonFiniteVertices == 1 ? " has" : " have") +
                      " a coordinate that is not a number or is infinite. " +
                      (report.nonFiniteVertices == 1 ? "It is" : "They are") +
                      " left out of the picture and its frame, with " +
                      Count(report.trianglesOnNonFinite, "triangle", "triangles") + " that use" +
                      (report.trianglesOnNonFinite == 1 ? "s" : "") + " " +
                      (report.nonFiniteVertices == 1 ? "it" : "them") + ".";
    return report;
}
