// Host memory for the emulated memories (video memory, EMS pages, XMS
// blocks) in whole pages of the host. A copy between two of them, or
// between one and a buffer of the program, then keeps the same distance
// modulo the host page wherever the heap happens to place them: the C
// library's copy runs at a fraction of its speed on some processors when
// the destination lies a few bytes past the source modulo 4096, and a
// figure must not hang on that.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace machine {

inline constexpr size_t HostPageBytes = 4096;

template <typename T>
struct PageAlignedAllocator {
  using value_type = T;
  PageAlignedAllocator() = default;
  template <typename U>
  PageAlignedAllocator(const PageAlignedAllocator<U>&) {}

  T* allocate(size_t count) {
    return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t{HostPageBytes}));
  }
  void deallocate(T* at, size_t) { ::operator delete(at, std::align_val_t{HostPageBytes}); }

  template <typename U>
  bool operator==(const PageAlignedAllocator<U>&) const {
    return true;
  }
};

// Zeroed bytes starting on a host page.
using PageAlignedBytes = std::vector<uint8_t, PageAlignedAllocator<uint8_t>>;

}  // namespace machine
