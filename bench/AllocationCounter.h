#pragma once
// Counts the heap allocations of the benchmark program, through its own global operator new.

#include <cstdint>

namespace sk {

class AllocationCounter {
  public:
    // Allocations made by operator new (every form) since the program started.
    static uint64_t count();
};

} // namespace sk
