/*
 * Erases the type of a callable by building it in an inline buffer and pairing it with a static
 * table of four functions that know the real type. Calls, copies, moves and destruction go through
 * that table, and the empty flag tells whether the buffer holds a live object. There is no heap
 * fallback, so a callable that is too large or too strictly aligned is rejected at compile time.
 */
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Brenvik::stlutils
{

// Left undefined, so a signature that is not of the form R(Args...) does not compile.
template <typename Signature, std::size_t Capacity = 128> class stack_function;

// A function object that keeps its callable inline: storing, copying and
// calling never touch the heap, so it may live in audio-thread structures.
// The dispatch pointer and the buffer together take Capacity bytes.
template <typename R, typename... Args, std::size_t Capacity> class stack_function<R(Args...), Capacity>
{
    struct stack_function_impl
    {
        R (*call)(void*, Args...);
        void (*copy)(const void*, void*);
        void (*move)(void*, void*);
        void (*destroy)(void*);
    };

    // With 8-byte pointers and the default capacity this is 128 - 8 = 120 bytes; the empty flag
    // comes on top.
    static constexpr std::size_t kBufferSize = Capacity - sizeof(const stack_function_impl*);

    // Each stored type has one table with static lifetime, so function objects can share and copy
    // the pointer freely.
    template <typename F> static const stack_function_impl* ImplFor()
    {
        static const stack_function_impl impl{
            [](void* self, Args... args) -> R
            { return (*static_cast<F*>(self))(std::forward<Args>(args)...); },
            [](const void* from, void* to) { new (to) F(*static_cast<const F*>(from)); },
            [](void* from, void* to) { new (to) F(std::move(*static_cast<F*>(from))); },
            [](void* self) { static_cast<F*>(self)->~F(); },
        };
        return &impl;
    }

public:
    stack_function() = default;

    // Without the same-type exclusion this constructor would match a non-const stack_function
    // better than the copy constructor does.
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, stack_function> && std::is_invocable_r_v<R, F&, Args...>)
        stack_function(F&& callable) // NOLINT: converting like std::function
    {
        using Stored = std::decay_t<F>;
        static_assert(sizeof(Stored) <= kBufferSize, "callable does not fit the inline buffer");
        static_assert(alignof(Stored) <= alignof(std::max_align_t) / 2, "callable needs more alignment");
        new (buffer) Stored(std::forward<F>(callable));
        impl = ImplFor<Stored>();
        empty = false;
    }

    stack_function(const stack_function& other)
    {
        if (!other.empty)
        {
            other.impl->copy(other.buffer, buffer);
            impl = other.impl;
            empty = false;
        }
    }

    // The source stays non-empty and holds a moved-from callable, which its own destructor
    // destroys. A callable whose move throws ends the program because of noexcept.
    stack_function(stack_function&& other) noexcept
    {
        if (!other.empty)
        {
            other.impl->move(other.buffer, buffer);
            impl = other.impl;
            empty = false;
        }
    }

    stack_function& operator=(const stack_function& other)
    {
        if (this != &other)
        {
            // The old callable must be destroyed before its storage is reused, and the self check
            // above keeps this from destroying the source. If the copy then throws, the target is
            // left empty.
            Clear();
            if (!other.empty)
            {
                other.impl->copy(other.buffer, buffer);
                impl = other.impl;
                empty = false;
            }
        }
        return *this;
    }

    stack_function& operator=(stack_function&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            if (!other.empty)
            {
                other.impl->move(other.buffer, buffer);
                impl = other.impl;
                empty = false;
            }
        }
        return *this;
    }

    ~stack_function() { Clear(); }

    explicit operator bool() const { return !empty; }

    // Calling an empty function is a programming error.
    R operator()(Args... args) { return impl->call(buffer, std::forward<Args>(args)...); }

private:
    void Clear()
    {
        if (!empty)
            impl->destroy(buffer);
        impl = nullptr;
        empty = true;
    }

    const stack_function_impl* impl = nullptr;
    alignas(alignof(std::max_align_t) / 2) unsigned char buffer[kBufferSize];
    bool empty = true;
};

} // namespace Brenvik::stlutils
