#pragma once

#include <memory>
#include <new>
#include <utility>

namespace Toolbox
{

// An allocator whose value-initialising construct (resize, the count constructor) default-initialises
// instead, so that a vector of numbers grown by resize is not zero-filled. For buffers that are completely
// written after they are sized: their first write then also touches the fresh pages, once.
template <typename T, typename Base = std::allocator<T>> class DefaultInitAllocator : public Base
{
    using Traits = std::allocator_traits<Base>;

public:
    template <typename U> struct rebind
    {
        using other = DefaultInitAllocator<U, typename Traits::template rebind_alloc<U>>;
    };

    using Base::Base;

    // Without arguments: default-initialise (no zero-fill for arithmetic types).
    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }

    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        Traits::construct(static_cast<Base&>(*this), p, std::forward<Args>(args)...);
    }
};

} // namespace Toolbox
