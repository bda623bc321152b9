#include "core/db/bulk_memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVELA_ALLOCATOR_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVELA_ALLOCATOR_REPLACED 1
#endif
#endif

namespace corvela {

void prefaultForWrite(void *data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::size_t kWorthIt = std::size_t(1) << 20;
    if (!data || bytes < kWorthIt) return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Whole pages inside the block only: the pages at its ends may hold other data.
    const std::uintptr_t begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(page - 1);
    if (end <= begin) return;
#if defined(MADV_HUGEPAGE)
    // Where the system hands out 2 MiB pages on request, the block's whole 2 MiB spans
    // take one each: a page-table entry per 512 small pages, the costly part of first
    // touch on a virtual machine. Refused or unsupported, small pages serve as before.
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const std::uintptr_t hugeBegin = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t hugeEnd = end & ~(kHuge - 1);
    if (hugeEnd > hugeBegin) madvise(reinterpret_cast<void *>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
#endif
    // A kernel without it says EINVAL; the pages then fault in one by one as before.
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__) && !defined(CORVELA_ALLOCATOR_REPLACED)
    static std::mutex trimming;
    const std::lock_guard<std::mutex> one(trimming);
    malloc_trim(0);
#endif
}

} // namespace corvela
