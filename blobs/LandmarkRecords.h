#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}

// The drawing elements of a landmark record set. Every element starts with a header (colour, name and
// two integers a and b that nothing interprets); the integers c and k of the elements are carried through
// likewise. Each element reads and writes itself in the record-set stream's field order; a Read checks
// every count against the bytes left in the stream and answers false for a short or damaged element.

struct CRecordHeader
{
    float red = 0, green = 0, blue = 0, alpha = 1;
    std::string name;
    std::int32_t a = 3, b = 3;

    // name, a, b, red, green, blue, alpha.
    bool Write(Toolbox::CGenericFile& file) const;
    bool Read(Toolbox::CGenericFile& file);
    bool operator==(const CRecordHeader&) const = default;
};

struct CPointRecord
{
    CRecordHeader header;
    float x = 0, y = 0, z = 0;
    std::int32_t c = 3;

    bool Write(Toolbox::CGenericFile& file) const;
    bool Read(Toolbox::CGenericFile& file);
    bool operator==(const CPointRecord&) const = default;
};

struct CTriangleRecord
{
    CRecordHeader header;
    std::array<std::int32_t, 3> vertices{};
    std::int32_t c = 0;

    bool Write(Toolbox::CGenericFile& file) const;
    bool Read(Toolbox::CGenericFile& file);
    bool operator==(const CTriangleRecord&) const = default;
};

struct CTwoPointRecord
{
    CRecordHeader header;
    CPointRecord first{{}, 0, 0, 0, 0};
    CPointRecord second{{}, 0, 0, 0, 0};
    std::int32_t k = 2;

    bool Write(Toolbox::CGenericFile& file) const;
    bool Read(Toolbox::CGenericFile& file);
    bool operator==(const CTwoPointRecord&) const = default;
};

struct CThreePointRecord
{
    CRecordHeader header;
    std::array<CPointRecord, 3> points{};
    std::int32_t k = 0;

    bool Write(Toolbox::CGenericFile& file) const;
    bool Read(Toolbox::CGenericFile& file);
    bool operator==(const CThreePointRecord&) const = default;
};

struct CEightPointRecord
{
    CRecordHeader header;
    std::array<CPointRecord, 8> points{};
    std::int32_t k = 1;

    bool Write(Toolbox::CGenericFile& file) const;
    bool Read(Toolbox::CGenericFile& file);
    bool operator==(const CEightPointRecord&) const = default;
};

struct CPointListRecord
{
    CRecordHeader header;
    std::vector<CPointRecord> points;
    std::int32_t k = 0;

    bool Write(Toolbox::CGenericFile& file) const;
    bool Read(Toolbox::CGenericFile& file);
    bool operator==(const CPointListRecord&) const = default;
};

// A triangle mesh: vertices, then triangles whose indices refer to them. Indices are carried as they are
// (the record set draws nothing and checks nothing of them).
struct CMeshRecord
{
    CRecordHeader header;
    std::vector<CPointRecord> vertices;
    std::vector<CTriangleRecord> triangles;
    std::int32_t k = 1;

    bool Write(Toolbox::CGenericFile& file) const;
    bool Read(Toolbox::CGenericFile& file);
    bool operator==(const CMeshRecord&) const = default;
};

// A grid of A x B values with an integer v and five parameters.
struct CGridRecord
{
    CRecordHeader header;
    std::int32_t v = 3;
    std::vector<float> values; // A * B values
    std::array<float, 5> parameters{};
    std::int32_t sizeA = 0, sizeB = 0;

    // Replaces the values by A * B zeros (A and B clamped to at least 0) and keeps the parameters.
    // False, changing nothing, when A * B reaches 2^30.
    bool SetGrid(int a, int b, const std::array<float, 5>& params);
    // header, A, B, v, the five parameters, the A * B values.
    bool Write(Toolbox::CGenericFile& file) const;
    bool Read(Toolbox::CGenericFile& file);
    bool operator==(const CGridRecord&) const = default;
};

// Reads a stored element count and checks that count elements of at least minBytes each fit in the bytes
// left. False for a failed read or a count that cannot fit.
bool ReadRecordCount(Toolbox::CGenericFile& file, unsigned minBytes, std::uint32_t& count);
