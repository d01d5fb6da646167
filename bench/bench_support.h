// What every benchmark measures with: a monotonic clock and the process's
// peak memory.
#pragma once

#include <sys/resource.h>

#include <ctime>

inline double seconds_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Peak resident memory of this process so far, in KiB.
inline long peak_kib() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}
