#pragma once

#include <cstdint>
#include <exception>

namespace Platform
{

// Status codes carried by CComError, with the values the stored and reported codes have always had.
using HResult = std::int32_t;
constexpr HResult kEOutOfMemory = static_cast<HResult>(0x8007000E);
constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057);

// The exception of the few model classes that report a failed allocation or a bad element index by
// throwing: it carries one of the status codes above.
class CComError : public std::exception
{
public:
    explicit CComError(HResult code) : m_code(code) {}

    HResult Error() const { return m_code; }

    // "Out of memory.", "Invalid argument." or "Unexpected error.".
    const char* what() const noexcept override;

private:
    HResult m_code;
};

} // namespace Platform
