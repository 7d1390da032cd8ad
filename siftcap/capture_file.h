// Reads one pcap or pcapng capture file ("-" is standard input) frame by frame.
#pragma once

#include <string>

#include "siftcap/run_state.h"

namespace siftcap {

void readCaptureFile(RunState& state, const std::string& name);

}  // namespace siftcap
