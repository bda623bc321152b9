#pragma once

#include <cstddef>

namespace corvela {

// Maps in the pages of a large block about to be filled (a full read's list): one call
// instead of a page fault per 4 KiB, each of them costly on a virtual machine. Small
// blocks and systems without the call are left alone.
void prefaultForWrite(void *data, std::size_t bytes);

} // namespace corvela
