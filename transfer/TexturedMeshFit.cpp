// The fit set-up of TexturedMesh: constraint tables, sub-mesh, frames, and the two factored systems.

#include "transfer/TexturedMesh.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <new>
#include <numeric>

namespace
{

// The weight of pinned frames and pinned positions.
constexpr float kPinWeight = 5.0f;
constexpr float kNormaliseLimit = 1e-8f;

// A vector no longer than the limit is returned unchanged, so a zero vector stays zero and no
// division by zero occurs.
Toolbox::CVector<float> Normalised(Toolbox::CVector<float> v)
{
    const float length = v.Length();
    return length > kNormaliseLimit ? v * (1.0f / length) : v;
}

// Whether a target of this kind has an entry in the weight lists.
bool IsWeighted(int kind)
{
    return kind != -2 && kind != 1;
}

// Labels the connected components of the vertices through their neighbour lists; the component count.
int LabelComponents(const std::vector<std::vector<int>>& neighbours, std::vector<int>& label)
{
    // Flood fill with an explicit stack, so large meshes cannot exhaust the call stack. A vertex
    // is labelled when pushed and so enters the stack once. With 0 and 1 joined and 2 alone the
    // labels are 0, 0, 1 and the count is 2.
    label.assign(neighbours.size(), -1);
    int count = 0;
    std::vector<int> stack;
    for (std::size_t seed = 0; seed < neighbours.size(); ++seed)
    {
        if (label[seed] >= 0)
            continue;
        label[seed] = count;
        stack.assign(1, static_cast<int>(seed));
        while (!stack.empty())
        {
            const int v = stack.back();
            stack.pop_back();
            for (int u : neighbours[v])
                if (label[u] < 0)
                {
                    label[u] = count;
                    stack.push_back(u);
                }
        }
        ++count;
    }
    return count;
}

// Whether every component holds one of the given constraints: without one, a component can move
// (positions) or turn (frames) freely and its normal matrix is singular.
bool EveryComponentHolds(const std::vector<int>& label, int components, const std::vector<int>& constraints)
{
    // The constraints are constraint numbers, which are also the vertex numbers of the sub-mesh,
    // so they index label directly.
    std::vector<char> held(components, 0);
    for (int k : constraints)
        held[label[k]] = 1;
    return std::find(held.begin(), held.end(), 0) == held.end();
}

// The edges of the sub-mesh: the neighbour pairs (i, j) with j > i.
std::size_t CountSubMeshEdges(const TexturedMesh& sub)
{
    // An edge is listed at both ends, and j > i takes it once. The two system builders use the
    // same test, so the count fits the rows they write.
    std::size_t edges = 0;
    for (std::size_t i = 0; i < sub.vertexNeighbours.size(); ++i)
        for (const int j : sub.vertexNeighbours[i])
            edges += j > static_cast<int>(i) ? 1 : 0;
    return edges;
}

} // namespace

void TexturedMesh::ReleaseFit()
{
    // The next fit often has the same sub-mesh: the orderings and the factors' storage are kept for it.
    m_frameFactor.Invalidate();
    m_positionFactor.Invalidate();
    m_orientationOnlyFactor.Invalidate();
    // These two point to matrices held by the assemblers, so they are only forgotten, while the
    // next two are owned here and freed.
    m_frameNormal = nullptr;
    m_positionNormal = nullptr;
    m_orientationOnlyNormal.reset();
    m_positionTransposed.reset();
    m_fitted = false;
}

bool TexturedMesh::PrepareTargets(const std::vector<TargetPoint>& targets,
                                  const std::vector<float>& orientationWeights,
                                  const std::vector<float>& positionWeights)
{
    // Released before any check, so a false return at any point leaves the mesh without a fit and
    // the deform calls do nothing.
    ReleaseFit();
    m_constrainedVertices.clear();
    m_constraintOf.clear();
    m_targetPosition.clear();
    m_pinnedConstraints.clear();
    m_targetConstraints.clear();
    m_targetWeightIndex.clear();
    m_orientationWeights = orientationWeights;
    m_positionWeights = positionWeights;

    const int n = static_cast<int>(vertices.size());
    std::vector<int> weightIndex(targets.size(), -1);
    int weighted = 0;
    for (std::size_t p = 0; p < targets.size(); ++p)
    {
        if (targets[p].match < 0 || targets[p].match >= n)
            return false;
        // Pinned targets take up an entry too, although only kind 0 reads one. Kinds 0, -2, -1, 0
        // get the entries 0, none, 1, 2, so the second kind-0 target reads entry 2.
        if (IsWeighted(targets[p].kind))
            weightIndex[p] = weighted++;
    }
    // Kinds 0 and above first, then the pinned ones; each vertex at most once.
    for (const bool pinnedPass : {false, true})
    {
        // The constraint number is the place in m_constrainedVertices. Kinds -1, 0, 2 at list
        // positions 0, 1, 2 become constraints 2, 0, 1, and m_targetPosition leads back from the
        // number to the list.
        for (std::size_t p = 0; p < targets.size(); ++p)
        {
            const int kind = targets[p].kind;
            if (pinnedPass ? kind != -1 : kind < 0)
                continue;
            const int number = static_cast<int>(m_constrainedVertices.size());
            // emplace does not replace an existing entry, so a second constrained target on the
            // same vertex is caught here.
            if (!m_constraintOf.emplace(targets[p].match, number).second)
                return false;
            m_constrainedVertices.push_back(targets[p].match);
            m_targetPosition.push_back(static_cast<int>(p));
            if (kind == -1)
                m_pinnedConstraints.push_back(number);
        }
    }
    for (std::size_t p = 0; p < targets.size(); ++p)
    {
        if (targets[p].kind != 0)
            continue;
        // Both lists are read with this index during the set-up and deform calls, so the shorter
        // one sets the limit.
        if (weightIndex[p] >= static_cast<int>(std::min(orientationWeights.size(), positionWeights.size())))
            return false;
        m_targetConstraints.push_back(m_constraintOf[targets[p].match]);
        m_targetWeightIndex.push_back(weightIndex[p]);
    }
    if (m_constrainedVertices.empty())
        return false;
    return SetUpSystems();
}

// Cuts out the surface spanned by the constrained vertices, renumbered by constraint number, so
// that a sub-mesh vertex, a matrix column and a constraint share one index. With constrained
// vertices 7, 3, 9 the face (3, 7, 9) becomes (1, 0, 2).
void TexturedMesh::BuildSubMesh(TexturedMesh& sub) const
{
    const int c = static_cast<int>(m_constrainedVertices.size());
    sub.vertices.resize(c);
    sub.vertexNormals.resize(c);
    for (int k = 0; k < c; ++k)
    {
        const int v = m_constrainedVertices[k];
        sub.vertices[k] = vertices[v];
        sub.vertexNormals[k] =
            v < static_cast<int>(vertexNormals.size()) ? vertexNormals[v] : Vector(0, 0, 0);
    }
    std::vector<char> taken(faces.size(), 0);
    // Without vertex faces the sub-mesh gets no faces and hence no edges. Each vertex is then a
    // part of its own, and the fit succeeds only if every one of them is held.
    for (int k = 0; k < c && vertexFaces.size() == vertices.size(); ++k)
    {
        for (int f : vertexFaces[m_constrainedVertices[k]])
        {
            // A face is met once from each of its constrained corners; the mark keeps it from
            // being added again.
            if (taken[f])
                continue;
            Tripplet renumbered;
            bool inside = true;
            for (int corner = 0; corner < 3 && inside; ++corner)
            {
                const auto found = m_constraintOf.find(faces[f].v[corner]);
                inside = found != m_constraintOf.end();
                if (inside)
                    renumbered.v[corner] = found->second;
            }
            // A face with a corner outside the constraints is dropped, so no equation reaches a
            // vertex that is not being solved for.
            if (!inside)
                continue;
            taken[f] = 1;
            sub.faces.push_back(renumbered);
        }
    }
    sub.fitScale = fitScale;
    sub.BuildVertexNeighbours();
}

// Builds each frame from the vertex normal alone: t is any perpendicular and b is n x t. For n =
// (0, 0, 1) this gives t = (0, 1, 0) and b = (-1, 0, 0). The choice of t is arbitrary but
// harmless, since edges and frame relations are expressed in the same frames. A zero normal gives
// a frame of zeros.
void TexturedMesh::ComputeVertexFrames(const TexturedMesh& sub)
{
    const int c = static_cast<int>(sub.vertices.size());
    frames.assign(9 * static_cast<std::size_t>(c), 0.0f);
    for (int k = 0; k < c; ++k)
    {
        const Vector n = Normalised(sub.vertexNormals[k]);
        const Vector t = Normalised(PerpendicularVector(n));
        Vector b;
        b.Cross(n, t);
        b = Normalised(b);
        const Vector axes[3] = {t, b, n};
        for (int l = 0; l < 3; ++l)
            for (int r = 0; r < 3; ++r)
                frames[9 * k + 3 * l + r] = axes[l][r];
    }
}

bool TexturedMesh::SetUpPositionSystems(const TexturedMesh& sub, const std::vector<int>& label,
                                        int components, const std::vector<int>& order)
{
    if (!BuildPositionSystem(sub))
        return false;
    // The two position matrices differ only in the weights of the kind-0 vertices, so the second
    // is made from a copy instead of being assembled again.
    m_orientationOnlyNormal = CopySparseMatrix(*m_positionNormal);
    if (!m_orientationOnlyNormal)
        return false;
    SparseMatrix& only = *m_orientationOnlyNormal;
    for (std::size_t i = 0; i < m_targetConstraints.size(); ++i)
    {
        const int k = m_targetConstraints[i];
        const int first = only.columnStarts[k];
        const float w = m_positionWeights[m_targetWeightIndex[i]];
        // A target row has the single entry w, which adds w * w to the diagonal of its column;
        // taking that away removes the target. A weight of 2 takes 4 off. The diagonal is looked
        // for as the first entry of the column.
        if (first < only.columnStarts[k + 1] && only.rowIndices[first] == k)
            only.values[first] -= static_cast<double>(w) * w;
    }
    // Has to succeed before the block below, which may take over this factor's analysis. Its
    // failure ends the fit, whereas the orientation-only factor may be absent without failing it.
    if (!m_positionFactor.Factor(*m_positionNormal, order))
        return false;
    // Without position targets a part that holds no pinned vertex floats free; its deform call then
    // has no factor and keeps the positions.
    // Its pattern is the position system's: the analysis is taken over from that factor unless the one
    // held already serves it.
    if (EveryComponentHolds(label, components, m_pinnedConstraints) &&
        (m_orientationOnlyFactor.HasAnalysisFor(only, order) ||
         m_orientationOnlyFactor.CopyAnalysis(m_positionFactor)))
        m_orientationOnlyFactor.Factorise(only);

    return true;
}

bool TexturedMesh::SetUpSystems()
{
    TexturedMesh sub;
    BuildSubMesh(sub);
    std::vector<int> label;
    const int components = LabelComponents(sub.vertexNeighbours, label);
    // Constraints of a kind above 0 have no equation of their own and follow their neighbours, so
    // they do not count as holding a part.
    std::vector<int> held = m_pinnedConstraints;
    held.insert(held.end(), m_targetConstraints.begin(), m_targetConstraints.end());
    if (!EveryComponentHolds(label, components, held))
        return false;
    ComputeVertexFrames(sub);
    // The face list of the sub-mesh, by index into this mesh.
    m_subMeshFaces.clear();
    // UpdateSubmeshNormals uses these indices to renew just the faces whose three corners were
    // solved for.
    for (int f = 0; f < static_cast<int>(faces.size()); ++f)
    {
        bool inside = true;
        for (int corner = 0; corner < 3; ++corner)
            inside = inside && m_constraintOf.count(faces[f].v[corner]) != 0;
        if (inside)
            m_subMeshFaces.push_back(f);
    }
    std::vector<int> positionOrder, frameOrder;
    // The frame system and the position systems share nothing but the orders: the frame system is written
    // on a second thread while this one finds the orders, then factored there while this one sets up the
    // position systems (all on this thread, later, when no thread can be had).
    std::promise<void> ordersFound;
    std::future<bool> frameReady = std::async(
        std::launch::async | std::launch::deferred,
        [this, &sub, &frameOrder, orders = ordersFound.get_future()] {
            // The comma operator waits for the orders before frameOrder is read, since the other
            // thread is writing it until then. If the system cannot be built, the wait and the
            // factoring are skipped.
            return BuildFrameSystem(sub) && (orders.wait(), m_frameFactor.Factor(*m_frameNormal, frameOrder));
        });
    FindFitOrders(positionOrder, frameOrder);
    // Must come before frameReady.get(): when the task is deferred it runs inside get() on this
    // thread, and waiting there for an unset promise would never end.
    ordersFound.set_value();
    const bool positionsReady = SetUpPositionSystems(sub, label, components, positionOrder);
    // Collected even when the position systems failed, because the task still refers to sub and
    // frameOrder on this stack.
    const bool framesReady = frameReady.get();
    if (!framesReady || !positionsReady)
        return false;
    const std::size_t c = m_constrainedVertices.size();
    m_frameRhs.assign(9 * c, 0.0);
    constexpr double w2 = static_cast<double>(kPinWeight) * kPinWeight;
    // Pinned frames ask for their own undeformed axes. These entries do not change between deform
    // calls, so they are written once here, with the squared weight 25; the kind-0 entries are
    // filled at each deform.
    for (int k : m_pinnedConstraints)
        for (int r = 0; r < 3; ++r)
            for (int l = 0; l < 3; ++l)
                m_frameRhs[r * 3 * c + l * c + k] = w2 * frames[9 * k + 3 * l + r];
    m_frameSolution.assign(9 * c, 0.0);
    m_positionRhs.assign(3 * c, 0.0);
    m_positionSolution.assign(3 * c, 0.0);
    m_edgeRowValues.assign(3 * static_cast<std::size_t>(m_positionRows), 0.0);
    // Set last, so the deform calls see a fit only once both systems are factored and all buffers
    // have their sizes.
    m_fitted = true;
    return true;
}

void TexturedMesh::FindFitOrders(std::vector<int>& positionOrder, std::vector<int>& frameOrder)
{
    const int n = static_cast<int>(vertices.size());
    // The order depends only on the mesh's connectivity, so it is computed once and serves later
    // fits until Clear empties it.
    if (m_vertexOrder.size() != static_cast<std::size_t>(n) && vertexNeighbours.size() == vertices.size())
    {
        // The vertex graph as the lower triangle of a symmetric pattern.
        SparseMatrix graph;
        graph.rows = graph.columns = n;
        graph.flags = kSparseSymmetricLower;
        graph.columnStarts.assign(1, 0);
        for (int j = 0; j < n; ++j)
        {
            // Each column starts with its diagonal, followed by the larger neighbours in ascending
            // order without repeats. Vertex 0 with neighbours 2 and 1 gives the rows 0, 1, 2.
            graph.rowIndices.push_back(j);
            std::vector<int> below;
            for (const int i : vertexNeighbours[j])
                if (i > j)
                    below.push_back(i);
            std::sort(below.begin(), below.end());
            graph.rowIndices.insert(graph.rowIndices.end(), below.begin(),
                                    std::unique(below.begin(), below.end()));
            graph.columnStarts.push_back(static_cast<int>(graph.rowIndices.size()));
        }
        graph.values.assign(graph.rowIndices.size(), 1.0);
        CholeskyFactor::FindOrder(graph, m_vertexOrder);
    }
    positionOrder.clear();
    frameOrder.clear();
    // Reached with a wrong size when no adjacency existed or no order was found; both results then
    // stay empty.
    if (m_vertexOrder.size() != static_cast<std::size_t>(n))
        return;
    // The constrained vertices in the order of the whole mesh; a frame vertex's three unknowns together.
    const int c = static_cast<int>(m_constrainedVertices.size());
    // rank is the inverse of the order: vertex to place. With the order 2, 0, 1 and constrained
    // vertices 0 and 2, their ranks are 1 and 0, so positionOrder becomes 1, 0.
    std::vector<int> rank(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        rank[m_vertexOrder[k]] = k;
    positionOrder.resize(static_cast<std::size_t>(c));
    std::iota(positionOrder.begin(), positionOrder.end(), 0);
    std::sort(positionOrder.begin(), positionOrder.end(),
              [&](int a, int b) { return rank[m_constrainedVertices[a]] < rank[m_constrainedVertices[b]]; });
    // Column l * c + k is axis l of constraint k. With c = 2 and positionOrder 1, 0 this gives 1,
    // 3, 5, 0, 2, 4.
    frameOrder.reserve(3 * static_cast<std::size_t>(c));
    for (const int k : positionOrder)
        for (int l = 0; l < 3; ++l)
            frameOrder.push_back(l * c + k);
}

// Sets up one matrix of 3c unknowns, used for the x, y and z coordinates of the axes alike.
// Running out of memory is turned into a false return, so it ends as a failed fit.
bool TexturedMesh::BuildFrameSystem(const TexturedMesh& sub)
{
    try
    {
        const int c = static_cast<int>(sub.vertices.size());
        // The equations are written row by row; their normal matrix is assembled from the rows.
        SparseRows rows;
        const std::size_t edges = CountSubMeshEdges(sub);
        const std::size_t held = m_pinnedConstraints.size() + m_targetConstraints.size();
        // An edge gives three rows of four entries, three for i's axes and one for j's; a held
        // vertex gives three rows of one.
        rows.Reserve(3 * (edges + held), 12 * edges + 3 * held);
        for (int i = 0; i < c; ++i)
        {
            for (int j : sub.vertexNeighbours[i])
            {
                if (j <= i)
                    continue;
                const float length = (sub.vertices[j] - sub.vertices[i]).Length();
                // Written as a negation so that a length that is not a number is refused as well
                // as zero, before it is divided by.
                if (!(length > 0))
                    return false;
                // Short edges tie their ends more strongly: with a fit scale of 1, a length of 0.5
                // gives weight 2.
                const double w = fitScale / length;
                for (int k = 0; k < 3; ++k)
                {
                    for (int l = 0; l < 3; ++l)
                    {
                        // ckl is the change of axis k from i to j, measured along i's axis l.
                        // Together with the 1 for k == l it expresses j's axis k in i's frame, and
                        // the row asks the solved frames to keep that relation. Where both frames
                        // are equal, ckl is 0 and the row says that axis k is the same at both
                        // ends.
                        double ckl = 0;
                        for (int r = 0; r < 3; ++r)
                            ckl += (frames[9 * j + 3 * k + r] - frames[9 * i + 3 * k + r]) *
                                   frames[9 * i + 3 * l + r];
                        rows.Add(l * c + i, ((k == l ? 1.0 : 0.0) + ckl) * w);
                    }
                    rows.Add(k * c + j, -w);
                    rows.EndRow();
                }
            }
        }
        for (int k : m_pinnedConstraints)
            for (int l = 0; l < 3; ++l)
            {
                rows.Add(l * c + k, kPinWeight);
                rows.EndRow();
            }
        for (std::size_t i = 0; i < m_targetConstraints.size(); ++i)
            for (int l = 0; l < 3; ++l)
            {
                // The row holds the weight itself; SetOrientationTargets supplies the matching
                // right-hand side with the weight squared.
                rows.Add(l * c + m_targetConstraints[i], m_orientationWeights[m_targetWeightIndex[i]]);
                rows.EndRow();
            }
        m_frameNormal = m_frameAssembler.Assemble(rows, 3 * c);
        return m_frameNormal != nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool TexturedMesh::BuildPositionSystem(const TexturedMesh& sub)
{
    try
    {
        const int c = static_cast<int>(sub.vertices.size());
        SparseRows rows;
        std::vector<EdgeRecord> edges;
        const std::size_t edgeCount = CountSubMeshEdges(sub);
        const std::size_t held = m_pinnedConstraints.size() + m_targetConstraints.size();
        rows.Reserve(edgeCount + held, 2 * edgeCount + held);
        edges.reserve(edgeCount);
        for (int i = 0; i < c; ++i)
        {
            for (int j : sub.vertexNeighbours[i])
            {
                if (j <= i)
                    continue;
                const Vector d = sub.vertices[i] - sub.vertices[j];
                const float length = d.Length();
                if (!(length > 0))
                    return false;
                // Dividing by the length makes the weighted edge vector as long as the fit scale
                // whatever the edge's length, so long edges do not dominate the fit.
                const float w = fitScale / length;
                rows.Add(i, w);
                rows.Add(j, -w);
                rows.EndRow();
                EdgeRecord edge{i, j, {0, 0, 0}};
                for (int l = 0; l < 3; ++l)
                {
                    const Vector axis(frames[9 * i + 3 * l], frames[9 * i + 3 * l + 1],
                                      frames[9 * i + 3 * l + 2]);
                    // The edge is stored relative to i's frame, so BuildPositionRhs can turn it
                    // with the solved frame.
                    edge.a[l] = w * d.Dot(axis);
                }
                // Pushed once per edge row and in the same order, before any held row is written.
                // BuildPositionRhs relies on edge e being row e.
                edges.push_back(edge);
            }
        }
        for (int k : m_pinnedConstraints)
        {
            rows.Add(k, kPinWeight);
            rows.EndRow();
        }
        for (std::size_t i = 0; i < m_targetConstraints.size(); ++i)
        {
            rows.Add(m_targetConstraints[i], m_positionWeights[m_targetWeightIndex[i]]);
            rows.EndRow();
        }
        // Kept after the fit: each deform call multiplies new edge row values by it to get the
        // right-hand side, while the normal matrix stays the same.
        m_positionTransposed = TransposeFromRows(rows, c);
        m_positionNormal = m_positionTransposed ? m_positionAssembler.Assemble(rows, c) : nullptr;
        m_edges.swap(edges);
        m_positionRows = rows.GetRowCount();
        return m_positionNormal != nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
