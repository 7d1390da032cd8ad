// Whole frames of every kind the dissector handles, and the request switches each is
// decoded with: the cases of the golden outputs, shared by every test that decodes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netsift/netsift.h"

namespace netsift::testing {

struct GoldenFrame {
    const char* name;
    std::vector<uint8_t> bytes;
};

struct Switches {
    const char* suffix;
    uint8_t titles, separators, payload, detailLevel, lineWidth;
    uint16_t lineLimit;
};

struct GoldenCase {
    std::string frame;
    Switches switches;
    std::string fileName() const { return frame + "-" + switches.suffix; }
};

const std::vector<GoldenFrame>& goldenFrames();
std::vector<GoldenCase> goldenCases();
const GoldenFrame& frameNamed(const std::string& name);

// A request over the case's frame with the case's switches, writing into buffer (sized
// here by the layout rule).
DecodeRequest goldenRequest(const GoldenCase& golden, std::vector<uint8_t>& buffer);

}  // namespace netsift::testing
