#pragma once

#include <cstdint>

// A number, unique in the process, that names one owner of render buffers (a mesh) to the OpenGL side,
// which keeps buffer objects for it under that number. A copy gets a new number (it is another owner); a move
// hands the number over with the buffers and gives the source a new one. When a number goes out of use
// (destruction, or replaced by a move), the installed release function hears of it, so that the OpenGL side
// can delete the buffer objects it keeps for that owner. Numbers come from one counter, which also gives the
// version numbers of render data (Next): a version is never reused, by any owner.
class CRenderSerial
{
public:
    // Called with every number that goes out of use, on the thread where that happens.
    using ReleaseFunction = void (*)(std::uint64_t serial);

    CRenderSerial() : m_value(Next()) {}
    CRenderSerial(const CRenderSerial& /*other*/) : m_value(Next()) {}
    CRenderSerial& operator=(const CRenderSerial& /*other*/) { return *this; }
    CRenderSerial(CRenderSerial&& other) noexcept;
    CRenderSerial& operator=(CRenderSerial&& other) noexcept;
    ~CRenderSerial();

    std::uint64_t Get() const { return m_value; }

    // The next number of the process-wide counter (never 0). Thread-safe.
    static std::uint64_t Next();

    // Installs the release function (null: none). Set once by the OpenGL side.
    static void SetReleaseFunction(ReleaseFunction function);

private:
    std::uint64_t m_value;
};
