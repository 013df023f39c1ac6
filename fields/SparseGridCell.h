#pragma once

#include "fields/Color.h"
#include "fields/cpt/FixedArray.h"
#include "toolbox/CGenericFile.h"
#include "toolbox/CVector.h"

#include <cstdint>

// A symmetric 3 x 3 matrix as its six distinct entries. Grids of it carry only block indexes and flags in
// their streams; the values are neither written nor read.
struct CSymmetricCovarianceMatrix
{
    float xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
    bool operator==(const CSymmetricCovarianceMatrix&) const = default;
};

// A colour of three bytes, red, green, blue (the nearest-face colour of a distance field).
struct CByteColor
{
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const CByteColor&) const = default;
};

// How a grid cell type is written to and read from a grid stream: a block of 64 values and one value
// (the default). kStreamBytes is the size of one value in the stream.
template <typename T> struct SparseGridCellStream;

namespace SparseGridCellDetail
{
// Cell types stored as N floats in a row.
template <typename T, int N> struct FloatTuple
{
    static constexpr long kStreamBytes = 4L * N;
    static bool Write(Toolbox::CGenericFile& file, const T* values, unsigned count)
    {
        float buffer[64 * N];
        for (unsigned i = 0; i < count; ++i)
            for (int k = 0; k < N; ++k)
                buffer[i * N + k] = values[i][k];
        return file.WriteFloatArray(buffer, count * N);
    }
    static bool Read(Toolbox::CGenericFile& file, T* values, unsigned count)
    {
        float buffer[64 * N];
        if (!file.ReadFloatArray(buffer, count * N))
            return false;
        for (unsigned i = 0; i < count; ++i)
            for (int k = 0; k < N; ++k)
                values[i][k] = buffer[i * N + k];
        return true;
    }
};
} // namespace SparseGridCellDetail

template <> struct SparseGridCellStream<float>
{
    static constexpr long kStreamBytes = 4;
    static bool Write(Toolbox::CGenericFile& f, const float* v, unsigned n)
    {
        return f.WriteFloatArray(v, n);
    }
    static bool Read(Toolbox::CGenericFile& f, float* v, unsigned n) { return f.ReadFloatArray(v, n); }
};

template <> struct SparseGridCellStream<int>
{
    static constexpr long kStreamBytes = 4;
    static bool Write(Toolbox::CGenericFile& f, const int* v, unsigned n) { return f.WriteIntArray(v, n); }
    static bool Read(Toolbox::CGenericFile& f, int* v, unsigned n) { return f.ReadIntArray(v, n); }
};

template <> struct SparseGridCellStream<unsigned int>
{
    static constexpr long kStreamBytes = 4;
    static bool Write(Toolbox::CGenericFile& f, const unsigned* v, unsigned n)
    {
        return f.WriteUIntArray(v, n);
    }
    static bool Read(Toolbox::CGenericFile& f, unsigned* v, unsigned n) { return f.ReadUIntArray(v, n); }
};

// One byte, 0 or 1; any nonzero byte reads as true.
template <> struct SparseGridCellStream<bool>
{
    static constexpr long kStreamBytes = 1;
    static bool Write(Toolbox::CGenericFile& f, const bool* v, unsigned n)
    {
        unsigned char bytes[64];
        for (unsigned i = 0; i < n; ++i)
            bytes[i] = v[i] ? 1 : 0;
        return f.WriteUCharArray(bytes, n);
    }
    static bool Read(Toolbox::CGenericFile& f, bool* v, unsigned n)
    {
        unsigned char bytes[64];
        if (!f.ReadUCharArray(bytes, n))
            return false;
        for (unsigned i = 0; i < n; ++i)
            v[i] = bytes[i] != 0;
        return true;
    }
};

template <>
struct SparseGridCellStream<Toolbox::CVector<float>>
    : SparseGridCellDetail::FloatTuple<Toolbox::CVector<float>, 3>
{
};

template <>
struct SparseGridCellStream<ads::FixedArray<3, float>>
    : SparseGridCellDetail::FloatTuple<ads::FixedArray<3, float>, 3>
{
};

template <> struct SparseGridCellStream<CByteColor>
{
    static constexpr long kStreamBytes = 3;
    static bool Write(Toolbox::CGenericFile& f, const CByteColor* v, unsigned n)
    {
        unsigned char bytes[64 * 3];
        for (unsigned i = 0; i < n; ++i)
        {
            bytes[3 * i] = v[i].r;
            bytes[3 * i + 1] = v[i].g;
            bytes[3 * i + 2] = v[i].b;
        }
        return f.WriteUCharArray(bytes, 3 * n);
    }
    static bool Read(Toolbox::CGenericFile& f, CByteColor* v, unsigned n)
    {
        unsigned char bytes[64 * 3];
        if (!f.ReadUCharArray(bytes, 3 * n))
            return false;
        for (unsigned i = 0; i < n; ++i)
            v[i] = CByteColor{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
        return true;
    }
};

// Three float32 per colour, each component narrowed from double; read back widened.
template <> struct SparseGridCellStream<Color> : SparseGridCellDetail::FloatTuple<Color, 3>
{
};

// Nothing of the value reaches the stream.
template <> struct SparseGridCellStream<CSymmetricCovarianceMatrix>
{
    static constexpr long kStreamBytes = 0;
    static bool Write(Toolbox::CGenericFile&, const CSymmetricCovarianceMatrix*, unsigned) { return true; }
    static bool Read(Toolbox::CGenericFile&, CSymmetricCovarianceMatrix* v, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            v[i] = CSymmetricCovarianceMatrix{};
        return true;
    }
};
