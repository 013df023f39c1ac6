// The deform solves of TexturedMesh: frames towards target orientations, then positions.

#include "transfer/TexturedMesh.h"

#include <cmath>

namespace
{

// Must equal the pin weight used in TexturedMeshFit.cpp: the matrix is built there with that
// weight, and the right-hand side here uses its square. If they differed, pinned vertices would be
// drawn to a scaled position.
constexpr double kPinWeight = 5.0;
constexpr double kNormaliseLimit = 1e-8;

} // namespace

// Fills the kind-0 entries of the frame right-hand side; the pinned entries were written once by
// the fit and stay. The rotation is applied to the frames of the undeformed surface, which
// deforming does not change, so repeated calls do not accumulate rotation.
void TexturedMesh::SetOrientationTargets(const std::vector<TargetOrientation>& orientations)
{
    const std::size_t c = m_constrainedVertices.size();
    for (std::size_t i = 0; i < m_targetConstraints.size(); ++i)
    {
        const int k = m_targetConstraints[i];
        const int p = m_targetPosition[k];
        const Quaternion rotation =
            p < static_cast<int>(orientations.size()) ? orientations[p].orientation : Quaternion();
        const double w = m_orientationWeights[m_targetWeightIndex[i]];
        for (int l = 0; l < 3; ++l)
        {
            const Vector axis(frames[9 * k + 3 * l], frames[9 * k + 3 * l + 1], frames[9 * k + 3 * l + 2]);
            const Vector rotated = rotation.Rotate(axis);
            // Layout: coordinate r, then axis l, then constraint k. With c = 10, r = 1, l = 2, k =
            // 4 the index is 30 + 20 + 4 = 54. The weight is squared because the equation and its
            // target are both multiplied by w.
            for (int r = 0; r < 3; ++r)
                m_frameRhs[r * 3 * c + l * c + k] = w * w * rotated[r];
        }
    }
}

bool TexturedMesh::SolveFrames()
{
    // Solving into a separate buffer keeps the previous frames when the solve fails.
    std::vector<double> solution(m_frameSolution.size());
    if (!m_frameFactor.Solve(m_frameRhs.data(), 3, solution.data()))
        return false;
    const std::size_t c = m_constrainedVertices.size();
    for (std::size_t k = 0; k < c; ++k)
    {
        // Each coordinate's triple (of t, b and n) is a row of the frame's rotation matrix.
        for (std::size_t r = 0; r < 3; ++r)
        {
            double length = 0;
            for (std::size_t l = 0; l < 3; ++l)
                length += solution[r * 3 * c + l * c + k] * solution[r * 3 * c + l * c + k];
            length = std::sqrt(length);
            // The least-squares result is not an exact rotation, so each row is brought back to
            // unit length: (0, 3, 4) becomes (0, 0.6, 0.8). Rows too short to have a direction
            // stay as they are.
            if (length > kNormaliseLimit)
                for (std::size_t l = 0; l < 3; ++l)
                    solution[r * 3 * c + l * c + k] /= length;
        }
    }
    m_frameSolution.swap(solution);
    return true;
}

void TexturedMesh::BuildPositionRhs()
{
    const std::size_t c = m_constrainedVertices.size();
    const std::size_t rows = static_cast<std::size_t>(m_positionRows);
    std::fill(m_edgeRowValues.begin(), m_edgeRowValues.end(), 0.0);
    for (std::size_t e = 0; e < m_edges.size(); ++e)
    {
        const EdgeRecord& edge = m_edges[e];
        for (std::size_t r = 0; r < 3; ++r)
        {
            double value = 0;
            // Turns the stored edge from i's local frame into space with the solved frame. With a
            // = (0, 0, 2) and a solved normal of (1, 0, 0), the edge is asked to be (2, 0, 0). Row
            // e is edge e because the fit writes the edge rows first, in the order of m_edges.
            for (std::size_t l = 0; l < 3; ++l)
                value += edge.a[l] * m_frameSolution[r * 3 * c + l * c + edge.i];
            m_edgeRowValues[r * rows + e] = value;
        }
    }
    for (std::size_t r = 0; r < 3; ++r)
        SparseTimesVector(*m_positionTransposed, m_edgeRowValues.data() + r * rows,
                          m_positionRhs.data() + r * c);
    // The rows of held vertices are left at zero above, and their share is added directly: weight
    // 5 times 5 times the position. The current position is used, so a pin holds the vertex where
    // it is now.
    for (int k : m_pinnedConstraints)
    {
        const Point& p = vertices[m_constrainedVertices[k]];
        for (std::size_t r = 0; r < 3; ++r)
            m_positionRhs[r * c + k] += kPinWeight * kPinWeight * p[static_cast<int>(r)];
    }
}

void TexturedMesh::AddPositionTargets(const std::vector<TargetPoint>& targets)
{
    const std::size_t c = m_constrainedVertices.size();
    const double s = m_parameters != nullptr ? m_parameters->smoothingScale : 0.0;
    for (std::size_t i = 0; i < m_targetConstraints.size(); ++i)
    {
        const int k = m_targetConstraints[i];
        const int p = m_targetPosition[k];
        if (p >= static_cast<int>(targets.size()))
            continue;
        const Point& current = vertices[m_constrainedVertices[k]];
        const double w = m_positionWeights[m_targetWeightIndex[i]];
        for (int r = 0; r < 3; ++r)
        {
            // A step of s from where the vertex is now: at 2 with target 6 and s = 0.5 it asks for
            // 4, so repeated calls move further towards the target. With s = 0 it asks to stay.
            const double wanted = current[r] + s * (targets[p].position[r] - current[r]);
            m_positionRhs[r * c + k] += w * w * wanted;
        }
    }
}

void TexturedMesh::SolvePositions(const CholeskyFactor& factor)
{
    std::vector<double> solution(m_positionSolution.size());
    if (!factor.Solve(m_positionRhs.data(), 3, solution.data()))
        return;
    m_positionSolution.swap(solution);
    const std::size_t c = m_constrainedVertices.size();
    for (std::size_t k = 0; k < c; ++k)
    {
        // The matrix is the same for x, y and z, so the solution holds c values per coordinate,
        // one block after another.
        vertices[m_constrainedVertices[k]] =
            Point(static_cast<float>(m_positionSolution[k]), static_cast<float>(m_positionSolution[c + k]),
                  static_cast<float>(m_positionSolution[2 * c + k]));
    }
    UpdateSubmeshNormals();
}

void TexturedMesh::UpdateSubmeshNormals()
{
    if (faceNormals.size() != faces.size() || vertexFaces.size() != vertices.size())
        return;
    for (int f : m_subMeshFaces)
        ComputeFaceNormal(f, true);
    for (int v : m_constrainedVertices)
    {
        Vector sum(0, 0, 0);
        for (int f : vertexFaces[v])
            sum += faceNormals[f] * TriangleArea(f);
        // Unlike UpdateNormals, this leaves unit vertex normals; a zero sum stays zero.
        const float length = sum.Length();
        vertexNormals[v] = length > 0 ? sum * (1.0f / length) : sum;
    }
}

void TexturedMesh::DeformToTargets(const std::vector<TargetPoint>& targets,
                                   const std::vector<TargetOrientation>& orientations)
{
    if (!m_fitted)
        return;
    // The order matters: the edge rows need the solved frames, and the position targets are added
    // on top of the right-hand side that BuildPositionRhs prepares.
    SetOrientationTargets(orientations);
    SolveFrames();
    BuildPositionRhs();
    AddPositionTargets(targets);
    SolvePositions(m_positionFactor);
}

void TexturedMesh::DeformByOrientations(const std::vector<TargetOrientation>& orientations)
{
    if (!m_fitted)
        return;
    SetOrientationTargets(orientations);
    SolveFrames();
    BuildPositionRhs();
    // This factor's matrix lacks the position target weights, which matches a right-hand side
    // built without AddPositionTargets.
    SolvePositions(m_orientationOnlyFactor);
}
