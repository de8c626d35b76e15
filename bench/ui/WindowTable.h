#pragma once

#include <functional>
#include <vector>

namespace talvero {

// Windows made once for all the benchmarks must go while the application still
// exists: each registers its own removal here, and main runs them before it ends.
inline std::vector<std::function<void()>>& WindowRemovals() {
    static std::vector<std::function<void()>> removals;
    return removals;
}

// Prints the medians of the main window's timings, one row per operation and a
// column per document size; nothing when none of them ran.
void PrintWindowTable();

}  // namespace talvero
