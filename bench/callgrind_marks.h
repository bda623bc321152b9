#pragma once

// Callgrind's client requests when valgrind's header is there, nothing otherwise: the
// benches count instructions of a step under `valgrind --tool=callgrind
// --instr-atstart=no` and run as usual without it.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#endif
