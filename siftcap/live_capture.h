// Live capture on one interface, and the list of interfaces (-D).
#pragma once

#include "siftcap/run_state.h"

namespace siftcap {

// Captures until --count frames are shown, or until SIGINT or SIGTERM.
void captureLive(RunState& state);

// Prints the interfaces that can be captured on; returns the exit code.
int listInterfaces();

}  // namespace siftcap
