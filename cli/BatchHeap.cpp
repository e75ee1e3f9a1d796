#include "BatchHeap.h"

#include <cstdlib> // defines __GLIBC__ where it is the C library
#include <cstring>

// Under AddressSanitizer malloc is the sanitizer's own: glibc's options and its heap's end mean
// nothing there, and the filler, never freed, would be reported as a leak of every run.
// (g++ says so by __SANITIZE_ADDRESS__, clang by __has_feature.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVOLIN_UNDER_ASAN 1
#endif
#endif
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(TARVOLIN_UNDER_ASAN)
#define TARVOLIN_BATCH_HEAP 1
#else
#define TARVOLIN_BATCH_HEAP 0
#endif

#if TARVOLIN_BATCH_HEAP
#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace BatchHeap {

#if TARVOLIN_BATCH_HEAP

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
    // The heap starts wherever the program's data ends, seldom on a huge page: up to 2 MiB of
    // small pages, each faulted on its own, would come first. Blocks that are never used fill
    // them (pages never touched cost address space only), so that what the batch builds starts
    // on the boundary. A page touched in a stretch before it is advised keeps that whole stretch
    // in small pages: the heap's own bookkeeping is written only below the boundary.
    // The first block is larger than any free one this early, so it comes from the heap's end.
    constexpr std::uintptr_t ProbeSize = 64 * 1024;
    void* volatile probe = std::malloc(ProbeSize); // volatile: a compiler may drop it unused
    const auto top = reinterpret_cast<std::uintptr_t>(probe) + ProbeSize;
    // The boundary lies beyond what the heap holds yet, so that the filler makes it grow (else
    // the room would not be taken) and no page at or after the boundary has been touched.
    const auto heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (std::max(top, heapEnd) + 2 * 4096 + HugePage - 1) & ~(HugePage - 1);
    // The next growth of the heap takes all the room at once.
    mallopt(M_TOP_PAD, int(room));
    void* volatile filler = std::malloc(first - top - 4096);
    (void)filler;
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, 128 * 1024);
    const std::uintptr_t last = end & ~(HugePage - 1);
    // Refused where the kernel has no transparent huge pages: the heap then stays as it was.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

#else

void Prepare(long long) { }

#endif

void PrepareForCommand(int argc, char* argv[])
{
    if (argc < 2 || (std::strcmp(argv[1], "rename") != 0 && std::strcmp(argv[1], "preview") != 0))
        return;
    // A list of paths is read later, so its size is not known yet and it is taken to be large.
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--paths-from") == 0)
            return Prepare(100000);
    Prepare(argc);
}

} // namespace BatchHeap
