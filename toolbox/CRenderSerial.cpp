/*
 * Hands out numbers from one atomic counter and reports those that go out of use through an atomic
 * function pointer.
 */
#include "toolbox/CRenderSerial.h"

#include <atomic>
#include <utility>

namespace
{

std::atomic<std::uint64_t> g_counter{0};
std::atomic<CRenderSerial::ReleaseFunction> g_releaseFunction{nullptr};

void Release(std::uint64_t serial)
{
    // Loaded once, so the pointer tested is the pointer called.
    if (const CRenderSerial::ReleaseFunction function = g_releaseFunction.load())
        function(serial);
}

} // namespace

// The source gets a fresh number, so its destructor does not release the one handed over.
CRenderSerial::CRenderSerial(CRenderSerial&& other) noexcept : m_value(std::exchange(other.m_value, Next()))
{
}

CRenderSerial& CRenderSerial::operator=(CRenderSerial&& other) noexcept
{
    if (this != &other)
    {
        // The old number must be reported before it is overwritten.
        Release(m_value);
        m_value = std::exchange(other.m_value, Next());
    }
    return *this;
}

CRenderSerial::~CRenderSerial()
{
    Release(m_value);
}

std::uint64_t CRenderSerial::Next()
{
    return g_counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CRenderSerial::SetReleaseFunction(ReleaseFunction function)
{
    g_releaseFunction.store(function);
}
