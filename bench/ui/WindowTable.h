#pragma once

namespace talvero {

// Prints the medians of the main window's timings, one row per operation and a
// column per document size; nothing when none of them ran.
void PrintWindowTable();

}  // namespace talvero
