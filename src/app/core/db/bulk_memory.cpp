#include "core/db/bulk_memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace corvela {

void prefaultForWrite(void *data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::size_t kWorthIt = std::size_t(1) << 20;
    if (!data || bytes < kWorthIt) return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Whole pages inside the block only: the pages at its ends may hold other data.
    const std::uintptr_t begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(page - 1);
    // A kernel without it says EINVAL; the pages then fault in one by one as before.
    if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace corvela
