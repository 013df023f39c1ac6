/*
 * Grows a consistently oriented region over a sparse vector field, starting from one seed.
 * FindSeed writes the seed and pushes its neighbours; Propagate then pops the cheapest entry,
 * flips its vector to agree with the one it carries, writes it and pushes its neighbours in turn.
 * Entries that the current pass does not admit wait in m_deferred until RefillFront moves them to
 * m_front. The visited set is shared by all these steps and is not cleared between calls.
 */
#include "fields/PropagationMethod.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kPi = 3.1415927f;

Toolbox::CVector<float> Normalised(Toolbox::CVector<float> v)
{
    // A zero vector comes back unchanged; its cosine with anything is then 0, which CanPropagate
    // rejects.
    const float length = std::sqrt(v.Dot(v));
    if (length > 0)
        v *= 1.0f / length;
    return v;
}

Toolbox::CVector<float> Position(const CPropagationMethod::Node& n)
{
    return {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
}
} // namespace

float CPropagationMethod::ValidAngle(int largest)
{
    // For example, 100 nodes give 55 - 10 = 45 degrees, while 600 would give -5 and are held at 5.
    return std::clamp(55.0f - static_cast<float>(largest) / 10.0f, 5.0f, 60.0f);
}

void CPropagationMethod::PushHeap(Heap& heap, const FrontEntry& entry)
{
    heap.push_back(entry);
    // CostOrder compares with >, which turns the standard max-heap round, so the front is the
    // cheapest entry. PopHeap must use the same order.
    std::push_heap(heap.begin(), heap.end(), CostOrder());
}

CPropagationMethod::FrontEntry CPropagationMethod::PopHeap(Heap& heap)
{
    std::pop_heap(heap.begin(), heap.end(), CostOrder());
    const FrontEntry top = heap.back();
    heap.pop_back();
    return top;
}

// A 64-bit key per node, so that lattices of up to 2048 nodes per axis never alias.
std::uint64_t CPropagationMethod::Key(const Node& n)
{
    // Each coordinate has 21 bits to itself. Coordinates must not be negative, as the widened sign
    // bits would run into the other fields; PushNeighbours checks the bounds before asking for a
    // key.
    return (static_cast<std::uint64_t>(n.x) << 42) | (static_cast<std::uint64_t>(n.y) << 21) |
           static_cast<std::uint64_t>(n.z);
}

bool CPropagationMethod::Visit(const Node& n)
{
    return m_visited.insert(Key(n)).second;
}

float CPropagationMethod::AbsDot(const Node& node, const Node& n) const
{
    return std::fabs(m_d->Get(node.x, node.y, node.z).Dot(m_d->Get(n.x, n.y, n.z)));
}

float CPropagationMethod::DirectionScore(const Node& node, const Vector& vector) const
{
    return 0.5f * m_c->Get(node.x, node.y, node.z).Dot(vector);
}

bool CPropagationMethod::CanPropagate(const Vector& p, const Vector& u, const Vector& q,
                                      const Vector& v) const
{
    const Vector un = Normalised(u), vn = Normalised(v);
    const float c = un.Dot(vn);
    if (std::fabs(c) < m_validCosine)
        return false;
    if (c > 0)
        return true;
    // The vectors are opposed here, and pq points from q to p. With p at 0, q at 1 on the x axis,
    // u = +x and v = -x, u.pq is -1 and v.pq is 1, so two vectors facing each other pass; two
    // facing apart fail.
    const Vector pq = p - q;
    return u.Dot(pq) < 0 && v.Dot(pq) > 0;
}

void CPropagationMethod::PushNeighbours(const Node& node, const Vector& carried, float value)
{
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                // Keeps the six face neighbours and drops the centre, edges and corners.
                if (std::abs(dx) + std::abs(dy) + std::abs(dz) != 1)
                    continue;
                const Node n{node.x + dx, node.y + dy, node.z + dz};
                if (n.x < 0 || n.y < 0 || n.z < 0 || n.x >= m_d->GetSizeX() || n.y >= m_d->GetSizeY() ||
                    n.z >= m_d->GetSizeZ() || !m_d->IsSet(n.x, n.y, n.z))
                    continue;
                if (m_visited.count(Key(n)))
                    continue;
                // Tests the vectors as they stand in D, not the flipped ones in the output.
                if (!CanPropagate(Position(node), m_d->Get(node.x, node.y, node.z), Position(n),
                                  m_d->Get(n.x, n.y, n.z)))
                    continue;
                const FrontEntry entry{n, carried, value, SecondaryCost(node, n), Cost(node, n)};
                // The costs are fixed at the time of the push. Marking the node visited right
                // here, rather than when it is popped, gives it a single entry: the first node to
                // reach it supplies the carried vector, even if a cheaper neighbour turns up
                // later.
                PushHeap(InCurrentIteration(node, n) ? m_front : m_deferred, entry);
                Visit(n);
            }
}

void CPropagationMethod::RefillFront()
{
    if (!m_front.empty())
        return;
    // Entries leave m_deferred in order of cost. Those that qualify go to the front; of the
    // others, the best one since the last qualifying entry is held and the rest are deferred
    // again.
    Heap front, deferred;
    bool holding = false;
    FrontEntry held;
    while (!m_deferred.empty())
    {
        const FrontEntry entry = PopHeap(m_deferred);
        if (QualifiesNow(entry.secondaryCost))
        {
            if (holding)
                PushHeap(deferred, held);
            holding = false;
            PushHeap(front, entry);
        }
        else if (!holding)
        {
            held = entry;
            holding = true;
        }
        else if (IsBetter(entry.secondaryCost, held.secondaryCost))
        {
            PushHeap(deferred, held);
            held = entry;
        }
        else
            PushHeap(deferred, entry);
    }
    // The held entry joins the front without qualifying, so a pass that starts with deferred
    // entries always has at least one node to work on.
    if (holding)
        PushHeap(front, held);
    m_front.swap(front);
    m_deferred.swap(deferred);
}

void CPropagationMethod::FindSeed(std::ostream* log)
{
    if (!m_front.empty())
        return;
    const int nx = m_output->GetSizeX(), ny = m_output->GetSizeY(), nz = m_output->GetSizeZ();
    bool found = false;
    Node seed;
    float seedScore = 0;
    for (int z = 1; z < nz - 1; ++z)
    {
        if (log)
            *log << "Finding seed point: " << 100 * z / (nz - 1) << "%\r";
        for (int y = 1; y < ny - 1; ++y)
            for (int x = 1; x < nx - 1; ++x)
            {
                if (!m_d->IsSet(x, y, z) || m_output->IsSet(x, y, z) || !m_mask->Get(x, y, z))
                    continue;
                const Node n{x, y, z};
                const float score = SeedScore(n);
                // Equal scores keep the earlier node. With the base class's constant score, the
                // seed is therefore the first eligible node, with x running fastest and z slowest.
                if (!found || IsBetter(score, seedScore))
                    seed = n, seedScore = score, found = true;
            }
    }
    if (log)
        *log << "Finding seed point: 100%\r\n";
    if (!found)
        return;
    Vector vector = m_d->Get(seed.x, seed.y, seed.z);
    // The reference is the longest set vector in the 3x3x3 block around the seed. The seed is
    // turned to agree with it, and the neighbours receive the reference rather than the seed's own
    // vector.
    Vector reference = vector;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int x = std::clamp(seed.x + dx, 0, nx - 1), y = std::clamp(seed.y + dy, 0, ny - 1),
                          z = std::clamp(seed.z + dz, 0, nz - 1);
                if (m_d->IsSet(x, y, z) && m_d->Get(x, y, z).SquaredLength() > reference.SquaredLength())
                    reference = m_d->Get(x, y, z);
            }
    if (vector.Dot(reference) < 0)
        vector = -vector;
    m_output->GetRef(seed.x, seed.y, seed.z) = vector;
    Visit(seed);
    PushNeighbours(seed, reference, 0);
}

void CPropagationMethod::Propagate(const FloatGrid& a, const VectorGrid& c, const VectorGrid&,
                                   const VectorGrid& d, const FloatGrid& b, VectorGrid& output,
                                   const SparseGridHash<bool>& mask, SparseGridHash<unsigned>& order,
                                   int& counter, bool record, std::ostream* log)
{
    m_a = &a, m_b = &b, m_c = &c, m_d = &d, m_output = &output, m_mask = &mask;
    const int largest = std::max({output.GetSizeX(), output.GetSizeY(), output.GetSizeZ()});
    const float angle = ValidAngle(largest);
    m_validCosine = std::cos(angle / 180.0f * kPi);
    if (log)
        *log << "Valid Angle: " << angle << "\n";
    if (record)
    {
        order.Allocate(output.GetSizeX(), output.GetSizeY(), output.GetSizeZ());
        order.SetCorners(output.GetLower(), output.GetUpper());
    }
    // The seed comes before BeginIterations, so its neighbours are sorted into front and deferred
    // by the thresholds' member initialisers. Changing those values alters this first split.
    FindSeed(log);
    // The seed is not counted and gets no entry in order; the first node popped has position 0.
    counter = 0;
    BeginIterations();
    // When the passes run out before the heaps do, the nodes still deferred stay unset in output.
    while (HasMoreIterations() && (!m_front.empty() || !m_deferred.empty()))
    {
        RefillFront();
        char line[64];
        std::snprintf(line, sizeof line, "Iteration: %3.2f ", IterationValue());
        if (log)
            *log << line;
        int oriented = 0;
        // Neighbours pushed to m_front inside this loop are handled in the same pass.
        while (!m_front.empty())
        {
            const FrontEntry entry = PopHeap(m_front);
            const Node& n = entry.node;
            Vector vector = d.Get(n.x, n.y, n.z);
            if (vector.Dot(entry.carried) < 0)
                vector = -vector;
            output.GetRef(n.x, n.y, n.z) = vector;
            if (record)
                order.GetRef(n.x, n.y, n.z) = static_cast<unsigned>(counter);
            ++counter;
            ++oriented;
            // Passes on the flipped vector, so the seed's orientation carries along the whole
            // chain.
            PushNeighbours(n, vector, 0);
        }
        std::snprintf(line, sizeof line, "(%d) ", oriented);
        if (log)
            *log << line << "\n";
        NextIteration();
    }
    // The grids belong to the caller, so no pointer to them is kept after the call.
    m_a = m_b = nullptr;
    m_c = m_d = m_output = nullptr;
    m_mask = nullptr;
}
