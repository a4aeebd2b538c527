#pragma once

// Windows' side of the start-up benchmark: its clock, the memory a process has used, and one run of a child.

#include <string>

// Milliseconds on a clock that all processes share and that never goes back.
double monotonicMs();

// The most memory this process has held in RAM so far, in KiB (its peak working set).
long peakKib();

// Runs this program again as "<program> --child <which>", waits for it to end, and gives what it printed;
// exitCode is its exit code, or -1 when it could not be started.
std::string runChildProcess(const char* which, int& exitCode);
