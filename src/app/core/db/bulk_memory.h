#pragma once

#include <cstddef>

namespace corvela {

// Maps in the pages of a large block about to be filled (a full read's list): one call
// instead of a page fault per 4 KiB, each of them costly on a virtual machine. Small
// blocks and systems without the call are left alone.
void prefaultForWrite(void *data, std::size_t bytes);

// Hands the pages of freed memory back to the system, so that the process does not stay
// at its peak after a reload. Safe from any thread: one trim runs at a time (glibc's trim
// from two threads at once has crashed). Does nothing where the sanitizers replace the
// allocator, or where the C library has no such call.
void releaseFreedMemory();

} // namespace corvela
