// Processor time of this process, for tests that guard against work growing
// out of bounds (a quadratic loop, an array grown step by step). Wall time
// would also count the other processes of a busy machine; processor time
// counts only ours.
#pragma once

#include <time.h>

inline double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
