#include "BatchHeap.h"

#include <cstdlib> // defines __GLIBC__ where it is the C library

#if defined(__GLIBC__)
#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace BatchHeap {

#if defined(__GLIBC__)

void Prepare(long long items)
{
    constexpr std::uintptr_t HugePage = 2 * 1024 * 1024;
    constexpr long long BytesPerItem = 2 * 1024;
    constexpr long long Floor = 32 * 1024 * 1024;
    constexpr long long Ceiling = 1024LL * 1024 * 1024;
    const long long room = std::min(Ceiling, std::max(Floor, items * BytesPerItem));
    // Large buffers (the lists of 100,000 items, the output) would otherwise be mappings of their
    // own, faulted afresh each time one grows; and nothing goes back to the system until the end.
    // (32 MiB is the most glibc takes.)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, int(std::min<long long>(Ceiling, 2 * room)));
    // The next growth of the heap takes all the room at once.
    mallopt(M_TOP_PAD, int(room));
    const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // More than the heap can have free this early, so that it grows.
    // (volatile: a compiler drops an allocation freed unused.)
    void* volatile growth = std::malloc(4 * 1024 * 1024);
    std::free(growth);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, 128 * 1024);
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = end & ~(HugePage - 1);
    // Refused where the kernel has no transparent huge pages: the heap then stays as it was.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

#else

void Prepare(long long) { }

#endif

} // namespace BatchHeap
