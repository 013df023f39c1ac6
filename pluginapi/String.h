#pragma once

#include "pluginapi/Vector.h"

#include <cstdint>
#include <cstring>

namespace TessorelPlugin
{

// A NUL-terminated text in a Vector<char>: `count` is the length plus 1 and the last element is the NUL.
// An empty String has no storage (`data` null, `count` 0). It adds only its own virtual table.
class String : public Vector<char>
{
public:
    String() = default;

    // Copies a C text; a null text gives the empty String (no storage), "" gives count 1.
    String(const char* text) { SetText(text); }

    // Copies the other String's text; a String without storage copies as the empty String.
    String(const String& other) : Vector<char>() { CopyText(other); }

    // Copies the other String's text. A source without storage makes this String empty as well.
    String& operator=(const String& other)
    {
        if (this != &other)
        {
            CopyText(other);
        }
        return *this;
    }

    ~String() override = default;

    // Number of characters before the NUL: 0 when count is below 2, else count - 1.
    std::int32_t GetLength() const { return count < 2 ? 0 : count - 1; }

    // The text; "" when the String has no storage. Never null.
    const char* GetText() const { return data != nullptr ? data : ""; }

private:
    void SetText(const char* text)
    {
        if (text == nullptr)
        {
            Release();
            return;
        }
        SetText(text, std::strlen(text));
    }

    // Copies length characters and appends the NUL; the copy is made before the old storage goes, so
    // the text may point into it.
    void SetText(const char* text, std::size_t length)
    {
        if (length >= static_cast<std::size_t>(INT32_MAX))
        {
            Release();
            return;
        }
        char* copy = new char[length + 1];
        std::memcpy(copy, text, length);
        copy[length] = '\0';
        Release();
        data = copy;
        count = static_cast<std::int32_t>(length + 1);
    }

    // Copies up to the source's first NUL, never past its `count` elements, so a source that lacks its
    // terminating NUL is not overrun.
    void CopyText(const String& other)
    {
        if (other.data == nullptr || other.count <= 0)
        {
            Release();
            return;
        }
        std::size_t limit = static_cast<std::size_t>(other.count);
        const void* nul = std::memchr(other.data, '\0', limit);
        std::size_t length =
            nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - other.data) : limit;
        SetText(other.data, length);
    }
};

} // namespace TessorelPlugin
