// Whole frames of every kind the dissector handles, decoded with the shipped data files
// and compared line by line with outputs that were checked by hand against the bytes.
// With NETSIFT_UPDATE_GOLDEN=1 in the environment the outputs are written instead; review
// every changed line against the frame before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "netsift/netsift.h"
#include "files/protocol_file.h"
#include "golden_frames.h"
#include "support/decode_harness.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.fileName(); }

std::string goldenPath(const GoldenCase& golden) {
    return std::string(NETSIFT_GOLDEN_DIR) + "/" + golden.fileName() + ".txt";
}

bool updating() {
    const char* update = std::getenv("NETSIFT_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

class GoldenEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(globalVarsInit(), 1);
        ASSERT_NE(loadedFiles().descriptionsLoaded, 0) << "PROTOCOL.PTC was not found in the working folder";
    }
    void TearDown() override { globalVarsDestroy(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GoldenEnvironment);

class GoldenFrames : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenFrames, DecodesAsReviewed) {
    const GoldenCase& golden = GetParam();
    const GoldenFrame& frame = frameNamed(golden.frame);
    const Switches& s = golden.switches;

    std::vector<uint8_t> buffer;
    DecodeRequest request = goldenRequest(golden, buffer);
    ASSERT_EQ(decodePacket(&request), 1);

    // Whatever the frame: the limit and the width hold, every line starts inside the
    // frame, and the bytes a field line shows lie inside it. (Lines of the bare layer
    // column carry their record's length: the lead line of a payload group keeps the
    // whole first element even where the frame ends sooner.)
    ASSERT_GE(request.lineCount, 1);
    ASSERT_LE(request.lineCount, s.lineLimit & 0xFF);
    const int frameLength = static_cast<int>(frame.bytes.size());
    std::string decoded;
    for (const auto& line : storedLines(request)) {
        EXPECT_LE(line.text.size(), s.lineWidth) << line.text;
        EXPECT_GE(line.frameOffset, 0) << line.text;
        EXPECT_LT(line.frameOffset, frameLength) << line.text;
        if (line.text.size() > 6) {
            EXPECT_LE(line.frameOffset + line.byteLength, frameLength) << line.text;
        }
        decoded += line.text + "\n";
    }

    if (updating()) {
        std::ofstream(goldenPath(golden), std::ios::binary) << decoded;
        return;
    }
    std::ifstream file(goldenPath(golden), std::ios::binary);
    ASSERT_TRUE(file) << "no golden file " << goldenPath(golden) << " (NETSIFT_UPDATE_GOLDEN=1 writes it)";
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(decoded, expected.str()) << "differs from " << goldenPath(golden);
}

TEST(GoldenSwitches, SmallLimitEndsWithTheMarker) {
    // The limit-12 cases are only worth their files if the buffer really filled.
    for (const auto* frame : {"smtp", "tcp-push"}) {
        std::ifstream file(std::string(NETSIFT_GOLDEN_DIR) + "/" + frame + "-limit12.txt");
        std::string line, last;
        int count = 0;
        while (std::getline(file, line)) last = line, ++count;
        EXPECT_EQ(count, 12) << frame;
        EXPECT_TRUE(last.ends_with(" <*there is more*>")) << frame << ": " << last;
    }
}

// Every frame in summary mode, one line each in one file: the frame's name, then its line.
// Summaries are served by sessions; this one reads the same files as the fixed exports.
TEST(GoldenSummary, EveryFrameInOneLine) {
    netsift_session* session = netsift_open(".", nullptr);
    ASSERT_NE(session, nullptr);
    std::string decoded;
    for (const GoldenFrame& frame : goldenFrames()) {
        std::vector<uint8_t> buffer(bufferBytesFor(255, 255));
        DecodeRequest request = sampleRequest(frame.bytes, buffer);
        request.mode = NETSIFT_MODE_SUMMARY;
        request.lineWidth = 255;
        ASSERT_EQ(netsift_decode(session, &request), 1) << frame.name;
        const auto lines = storedLines(request);
        ASSERT_EQ(lines.size(), 1u) << frame.name;
        // The line's record names bytes of the frame: where its innermost protocol lies.
        const int frameLength = static_cast<int>(frame.bytes.size());
        EXPECT_GE(lines[0].frameOffset, 0) << frame.name;
        EXPECT_LE(lines[0].frameOffset + lines[0].byteLength, frameLength) << frame.name;
        std::string name = frame.name;
        name.resize(std::max<std::size_t>(name.size() + 1, 31), ' ');
        decoded += name + lines[0].text + "\n";
    }
    netsift_close(session);

    const std::string path = std::string(NETSIFT_GOLDEN_DIR) + "/summary.txt";
    if (updating()) {
        std::ofstream(path, std::ios::binary) << decoded;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "no golden file " << path << " (NETSIFT_UPDATE_GOLDEN=1 writes it)";
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(decoded, expected.str()) << "differs from " << path;
}

INSTANTIATE_TEST_SUITE_P(Frames, GoldenFrames, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             std::string name = info.param.fileName();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace netsift::testing
