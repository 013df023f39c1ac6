#pragma once

#include <cstdint>
#include <new>
#include <vector>

// A fixed-size hash table that numbers distinct values densely, in order of insertion: the clipboard merges
// coincident points and drops repeated triangles with it. Key is a policy with three static functions:
//   std::uint32_t Bucket(const Value&, std::uint32_t bucketCount) - the bucket, below bucketCount;
//   bool Equals(const Value& stored, const Value& probe)          - whether probe denotes stored;
//   bool CanEqual(const Value& probe)                             - false when probe equals nothing.
// Instances: Hash<PointKey, Toolbox::CPoint<float>> and Hash<TriKey, TRI>. The bucket array is sized once
// and never rehashed.
template <typename Key, typename Value> class Hash
{
public:
    // The bucket count of every use in the program (a prime).
    static constexpr int kDefaultBucketCount = 104729;

    // An empty table of bucketCount buckets (at least 1).
    explicit Hash(int bucketCount = kDefaultBucketCount) : m_buckets(bucketCount > 0 ? bucketCount : 1) {}

    // The index of the first inserted value that equals value (scanning its bucket in insertion order), or
    // -1. Cost: the length of one bucket.
    int Find(const Value& value) const
    {
        if (!Key::CanEqual(value))
            return -1;
        for (const int index : m_buckets[BucketOf(value)])
        {
            if (Key::Equals(m_values[index], value))
                return index;
        }
        return -1;
    }

    // Appends value without looking for an equal one first (callers call Find before).
    // Returns the new index (the number of values before the call), or -1 when memory ran out; the table
    // is then unchanged.
    int Insert(const Value& value)
    {
        const int index = GetCount();
        std::vector<int>& bucket = m_buckets[BucketOf(value)];
        try
        {
            bucket.push_back(index);
        }
        catch (const std::bad_alloc&)
        {
            return -1;
        }
        try
        {
            m_values.push_back(value);
        }
        catch (const std::bad_alloc&)
        {
            bucket.pop_back();
            return -1;
        }
        return index;
    }

    int GetCount() const { return static_cast<int>(m_values.size()); }
    int GetBucketCount() const { return static_cast<int>(m_buckets.size()); }

    // The values in order of insertion; value i has index i.
    const std::vector<Value>& GetValues() const { return m_values; }
    const Value& GetValue(int index) const { return m_values[index]; }

private:
    std::size_t BucketOf(const Value& value) const
    {
        return Key::Bucket(value, static_cast<std::uint32_t>(m_buckets.size()));
    }

    std::vector<Value> m_values;
    std::vector<std::vector<int>> m_buckets;
};
