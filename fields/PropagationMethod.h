#pragma once

#include "fields/SparseGridHash.h"
#include "toolbox/CVector.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <unordered_set>
#include <vector>

// Gives a vector field one consistent orientation: from a seed node a region grows over the set nodes of
// D, cheapest node first; each node's vector is flipped to agree with the vector of the node that reached
// it. Subclasses choose the seed score, the costs and how the region opens in passes ("iterations") of a
// growing threshold. One object serves one Propagate call.
class CPropagationMethod
{
public:
    using Vector = Toolbox::CVector<float>;
    using VectorGrid = SparseGridHash<Vector>;
    using FloatGrid = SparseGridHash<float>;

    struct Node
    {
        int x = 0, y = 0, z = 0;
    };
    struct FrontEntry
    {
        Node node;
        Vector carried; // the oriented vector of the node that pushed this one
        float value = 0;
        float secondaryCost = 0;
        float cost = 0;
    };

    virtual ~CPropagationMethod() = default;

    // Orients D into output from one seed (a node set in D, true in mask, not on the outer layer). Nodes
    // that cannot be reached stay unset in output. With record set, order is allocated like output and
    // receives each node's position in the orientation order. All grids must have output's size.
    // Out: counter - the nodes oriented after the seed. Progress lines go to log when given.
    virtual void Propagate(const FloatGrid& a, const VectorGrid& c, const VectorGrid& p, const VectorGrid& d,
                           const FloatGrid& b, VectorGrid& output, const SparseGridHash<bool>& mask,
                           SparseGridHash<unsigned>& order, int& counter, bool record,
                           std::ostream* log = nullptr);

    // The cosine below which two neighbours' vectors are never made to agree (set by Propagate).
    float GetValidCosine() const { return m_validCosine; }
    // The valid angle in degrees for a lattice whose largest node count is largest: 55 - largest / 10,
    // clamped to 5..60.
    static float ValidAngle(int largest);

    // Whether the vector v at q may take its orientation from u at p: the angle between the lines is within
    // the valid angle, and either they agree or both point towards the other node.
    virtual bool CanPropagate(const Vector& p, const Vector& u, const Vector& q, const Vector& v) const;
    // 0.5 * (C(node) . vector).
    virtual float DirectionScore(const Node& node, const Vector& vector) const;

protected:
    virtual void BeginIterations() {}
    virtual bool HasMoreIterations() const { return false; }
    virtual void NextIteration() {}
    virtual float IterationValue() const { return 0; }
    virtual void FindSeed(std::ostream* log);
    virtual float SeedScore(const Node&) const { return 0; }
    virtual void PushNeighbours(const Node& node, const Vector& carried, float value);
    virtual void RefillFront();
    virtual bool QualifiesNow(float) const { return true; }
    virtual bool InCurrentIteration(const Node&, const Node&) const { return true; }
    virtual bool IsBetter(float, float) const { return false; }
    virtual float SecondaryCost(const Node&, const Node&) const { return 0; }
    virtual float Cost(const Node&, const Node&) const { return 0; }

    // Field values at a node, and |D(node) . D(neighbour)|.
    float A(const Node& n) const { return m_a->Get(n.x, n.y, n.z); }
    float B(const Node& n) const { return m_b->Get(n.x, n.y, n.z); }
    float AbsDot(const Node& node, const Node& n) const;

private:
    struct CostOrder
    {
        bool operator()(const FrontEntry& l, const FrontEntry& r) const { return l.cost > r.cost; }
    };
    using Heap = std::vector<FrontEntry>;
    static void PushHeap(Heap& heap, const FrontEntry& entry);
    static FrontEntry PopHeap(Heap& heap);
    static std::uint64_t Key(const Node& node);
    bool Visit(const Node& node);

    const FloatGrid* m_a = nullptr;
    const FloatGrid* m_b = nullptr;
    const VectorGrid* m_c = nullptr;
    const VectorGrid* m_d = nullptr;
    VectorGrid* m_output = nullptr;
    const SparseGridHash<bool>* m_mask = nullptr;
    Heap m_front;
    Heap m_deferred;
    std::unordered_set<std::uint64_t> m_visited;
    float m_validCosine = 0.707f;
};

// A new method of the given type: 0, 1 and 16 or more squared distance closest, 2 farthest, 3 first-second
// distance, 4 first-second distance times squared distance, 5..8 the angle family, 9..15 the percentage
// family.
std::unique_ptr<CPropagationMethod> CreatePropagationMethod(int type);
