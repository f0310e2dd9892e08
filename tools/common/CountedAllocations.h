#pragma once
// Counts the program's allocations by replacing the global allocation functions. Include it in one
// source file of a benchmark program only (it defines them); read the count with
// toolsupport::Allocations() before and after the code measured.
#include <atomic>
#include <cstdlib>
#include <new>

// Their malloc and free pair up, which GCC cannot see once they are inlined into a caller.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace toolsupport {
inline std::atomic<long> gAllocationCount{0};
inline long Allocations() { return gAllocationCount.load(std::memory_order_relaxed); }
} // namespace toolsupport

void* operator new(std::size_t size)
{
    toolsupport::gAllocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
