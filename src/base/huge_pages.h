// Large working memory backed by huge pages where the system offers them.
//
// A fresh buffer of many megabytes is filled one 4 KiB page fault at a time, and read at random
// one TLB miss at a time: on a large board that was most of the time of the stages that build
// such buffers. Advised for huge pages, the kernel fills it in 2 MiB steps and the TLB covers it.
// Only advice: where it is not taken (another system, huge pages turned off), nothing changes.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace corvane {

// Advises the whole 2 MiB pages inside [data, data + size) for huge pages.
void AdviseHugePages(void* data, std::size_t size);

// Whether AdviseHugePages can take effect here: elsewhere (Windows) there is nothing to align for.
#if defined(__linux__)
inline constexpr bool kHugePagesAdvised = true;
#else
inline constexpr bool kHugePagesAdvised = false;
#endif

// An allocator whose allocations of 1 MiB and more take whole 2 MiB pages, advised for huge
// pages (at most one page more than asked for); smaller ones, and all where huge pages are not
// advised, are plain.
template <class T>
struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kLarge = std::size_t{1} << 20;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > (static_cast<std::size_t>(-1) - kHugePage) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (!IsLarge(n)) return static_cast<T*>(::operator new(bytes));
        const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* data = ::operator new (whole, std::align_val_t{kHugePage});
        AdviseHugePages(data, whole);
        return static_cast<T*>(data);
    }
    void deallocate(T* data, std::size_t n) noexcept {
        if (!IsLarge(n)) {
            ::operator delete(data);
        } else {
            ::operator delete (data, std::align_val_t{kHugePage});
        }
    }

    static bool IsLarge(std::size_t n) noexcept { return kHugePagesAdvised && n * sizeof(T) >= kLarge; }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector for large working tables.
template <class T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace corvane
