// Protocol files that fuzzing found to cost far more work than any frame should: each
// decode stays within a small amount of work, and shows what it showed before.
#include <fstream>
#include <iterator>

#include "golden_frames.h"
#include "protocol_fixture.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

Bytes fixtureFile(const char* name) {
    std::ifstream in(std::string(NETSIFT_HOSTILE_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class HostileDataTest : public LoadedLibraryTest {};

// Repeated groups of records that show nothing at any offset (a kind without rendering,
// no name) start far before the frame: the walk used to format every element of them up
// to offset 32767, millions of fields for one frame.
TEST_F(HostileDataTest, ElementsThatShowNothingAreNotFormattedOneByOne) {
    const Bytes file = fixtureFile("many-silent-elements.PTC");
    ASSERT_EQ(file.size(), 7638u);
    load(file);
    struct Expect {
        const char* frame;
        uint16_t lines;
    };
    for (const Expect& e : {Expect{"smtp", 255}, Expect{"snmp", 255}}) {
        SCOPED_TRACE(e.frame);
        std::vector<uint8_t> buffer(bufferBytesFor(255, 55));
        DecodeRequest request = sampleRequest(frameNamed(e.frame).bytes, buffer);
        request.detailLevel = NETSIFT_DETAIL_FULL;
        ASSERT_EQ(decodePacket(&request), 1);
        EXPECT_EQ(request.lineCount, e.lines);
        // The frame's own records, a title each, and the elements that reach into it.
        EXPECT_LT(processState().decoder.state.fieldsFormatted, 1000u);
    }
}

}  // namespace
}  // namespace netsift::testing
