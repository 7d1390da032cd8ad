// Sessions: the same output as the fixed exports, data folders the host names (missing,
// cut and corrupt files answered in errbuf, never in a box), folders with different
// files side by side, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "golden_frames.h"
#include "netsift/netsift.h"
#include "session_folder.h"
#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

// handle is null when opening fails, and errbuf then holds the message. The destructor still
// passes that null handle to netsift_close.
struct Session {
    explicit Session(const char* dir) : handle(netsift_open(dir, errbuf)) {}
    ~Session() { netsift_close(handle); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    netsift_session* handle;
    char errbuf[NETSIFT_ERRBUF_SIZE];
};

// The decode call's return value, together with the lines read back from the request afterwards.
struct Decoded {
    int result;
    std::vector<StoredLine> lines;
};

// Each call builds a fresh buffer and request from the golden case, so every decode path starts
// from identical input. Only the mode differs.
template <typename Decode>
Decoded decodeCase(const GoldenCase& golden, uint8_t mode, Decode decode) {
    std::vector<uint8_t> buffer;
    DecodeRequest request = goldenRequest(golden, buffer);
    request.mode = mode;
    const int result = decode(&request);
    return {result, storedLines(request)};
}

// Lines as text for failure messages.
std::string show(const std::vector<StoredLine>& lines) {
    std::string text;
    for (const auto& line : lines) text += line.text + "\n";
    return text;
}

std::vector<std::string> texts(const Decoded& decoded) {
    std::vector<std::string> result;
    for (const auto& line : decoded.lines) result.push_back(line.text);
    return result;
}

// boxes captures message boxes for the whole test, and TearDown fails the test if any call showed
// one.
class SessionTest : public ::testing::Test {
protected:
    MessageBoxCapture boxes;  // no session call may show one
    void TearDown() override { EXPECT_TRUE(boxes.boxes().empty()); }
};

TEST_F(SessionTest, DecodesEveryGoldenCaseAsTheFixedExportDoes) {
    // decodePacket works on the state that globalVarsInit loads. The test releases it at the end
    // with globalVarsDestroy.
    ASSERT_EQ(globalVarsInit(), 1);  // the fixed exports over the working folder's files
    Session session(".");
    ASSERT_NE(session.handle, nullptr) << session.errbuf;
    EXPECT_STREQ(session.errbuf, "");
    for (const GoldenCase& golden : goldenCases()) {
        // Summary mode is left out because the fixed export stores no line for it.
        for (uint8_t mode : {NETSIFT_MODE_DECODE, NETSIFT_MODE_HEX, NETSIFT_MODE_CHARS}) {
            const Decoded fixed = decodeCase(golden, mode, [](DecodeRequest* r) { return decodePacket(r); });
            const Decoded viaSession =
                decodeCase(golden, mode, [&](DecodeRequest* r) { return netsift_decode(session.handle, r); });
            const Decoded viaLink = decodeCase(golden, mode, [&](DecodeRequest* r) {
                return netsift_decode_link(session.handle, r, NETSIFT_LINKTYPE_ETHERNET);
            });
            // Asserting here stops the test when the reference decode fails, so the comparisons
            // never run against missing output.
            ASSERT_EQ(fixed.result, 1);
            EXPECT_EQ(viaSession.result, 1);
            EXPECT_EQ(viaLink.result, 1);
            // On a mismatch, the session's lines are printed first, then "---", then the fixed
            // export's lines.
            EXPECT_TRUE(viaSession.lines == fixed.lines) << golden.fileName() << " mode " << int(mode) << "\n"
                                                         << show(viaSession.lines) << "---\n" << show(fixed.lines);
            EXPECT_TRUE(viaLink.lines == fixed.lines) << golden.fileName() << " mode " << int(mode);
        }
    }
    globalVarsDestroy();
}

TEST_F(SessionTest, RefusesWhatDecodePacketRefusesAndWhatItCannotDecode) {
    Session session(".");
    ASSERT_NE(session.handle, nullptr) << session.errbuf;
    const GoldenCase smtp{"smtp", {"level2", 1, 1, 1, 2, 55, 255}};
    std::vector<uint8_t> buffer;
    DecodeRequest request = goldenRequest(smtp, buffer);
    // A null session or a null request is refused with 0 by both calls.
    EXPECT_EQ(netsift_decode(nullptr, &request), 0);
    EXPECT_EQ(netsift_decode(session.handle, nullptr), 0);
    EXPECT_EQ(netsift_decode_link(nullptr, &request, NETSIFT_LINKTYPE_ETHERNET), 0);
    EXPECT_EQ(netsift_decode_link(session.handle, nullptr, NETSIFT_LINKTYPE_ETHERNET), 0);

    // Each case spoils a single field of an otherwise valid request.
    struct Case {
        const char* what;
        void (*spoil)(DecodeRequest&);
    } const cases[] = {
        {"no frame", [](DecodeRequest& r) { r.frame = nullptr; }},
        {"empty frame", [](DecodeRequest& r) { r.frameLength = 0; }},
        {"no buffer", [](DecodeRequest& r) { r.lines = nullptr; }},
        {"zero buffer size", [](DecodeRequest& r) { r.bufferSize = 0; }},
        {"zero width", [](DecodeRequest& r) { r.lineWidth = 0; }},
        {"zero limit", [](DecodeRequest& r) { r.lineLimit = 0; }},
    };
    for (const Case& c : cases) {
        request = goldenRequest(smtp, buffer);
        // Filling the buffer with 0x5A lets the last check prove that a refused request wrote
        // nothing into it.
        std::memset(buffer.data(), 0x5A, buffer.size());
        c.spoil(request);
        // Presetting 77 proves that a refusal resets lineCount to 0 rather than leaving it
        // unchanged.
        request.lineCount = 77;
        EXPECT_EQ(netsift_decode(session.handle, &request), 0) << c.what;
        EXPECT_EQ(request.lineCount, 0) << c.what;
        EXPECT_EQ(request.reservedA, 1) << c.what;
        EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0x5A)) << c.what;
    }

    // Every one of these link types is refused without touching the count or the buffer.
    for (int linkType : {-1, 2, 105, 127, 1000}) {
        request = goldenRequest(smtp, buffer);
        std::memset(buffer.data(), 0x5A, buffer.size());
        EXPECT_EQ(netsift_decode_link(session.handle, &request, linkType), 0) << linkType;
        EXPECT_EQ(request.lineCount, 0) << linkType;
        EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0x5A)) << linkType;
    }
    // Closing a null handle must simply return.
    netsift_close(nullptr);
}

TEST_F(SessionTest, AFolderThatCannotServeIsNamedWithItsFileAndFault) {
    const FileBytes protocol = readBytes("PROTOCOL.PTC");
    const FileBytes names = readBytes("SYSTEM.BIN");
    // cut returns a copy shortened to the given length, and spoiled returns a copy with every bit
    // of one byte inverted.
    auto cut = [](FileBytes bytes, std::size_t length) {
        bytes.resize(length);
        return bytes;
    };
    auto spoiled = [](FileBytes bytes, std::size_t at) {
        bytes[at] ^= 0xFF;
        return bytes;
    };
    struct Case {
        const char* what;
        // nullopt means the file is not written at all. An empty FileBytes, by contrast, writes a
        // zero-length file.
        std::optional<FileBytes> protocol, names;
        const char* file;
        const char* fault;
    } const cases[] = {
        {"no files", std::nullopt, std::nullopt, "PROTOCOL.PTC", "cannot be opened (No such file or directory)"},
        {"no name file", protocol, std::nullopt, "SYSTEM.BIN", "cannot be opened (No such file or directory)"},
        {"empty protocol file", FileBytes{}, names, "PROTOCOL.PTC", "it is cut short in its header"},
        // A few kilobytes in: past the layer names, well before the parse graph, however
        // large the graph grows.
        {"protocol file cut in its templates", cut(protocol, 4096), names, "PROTOCOL.PTC",
         "it is cut short in its templates"},
        {"protocol file cut in its parse graph", cut(protocol, protocol.size() - 100), names, "PROTOCOL.PTC",
         "its parse graph section is cut short or not sound"},
        {"protocol file of another kind", spoiled(protocol, 84), names, "PROTOCOL.PTC",
         "its header is not that of a protocol description file"},
        // A few kilobytes in: inside the directory's tables, before the extension section.
        {"name file cut in a table", protocol, cut(names, 4096), "SYSTEM.BIN", "it is cut short in a table"},
        {"name file cut in its extension section", protocol, cut(names, names.size() - 10), "SYSTEM.BIN",
         "its name extension section is cut short or not sound"},
        {"name file of another kind", protocol, spoiled(names, 87), "SYSTEM.BIN",
         "its header is not that of a name table file"},
    };
    // Each case gets its own folder and session, and both are removed when the iteration ends.
    for (const Case& c : cases) {
        DataFolder folder;
        if (c.protocol) writeBytes(folder.file("PROTOCOL.PTC"), *c.protocol);
        if (c.names) writeBytes(folder.file("SYSTEM.BIN"), *c.names);
        Session session(folder.dir().c_str());
        EXPECT_EQ(session.handle, nullptr) << c.what;
        // The message is the full path of the file at fault, then ": ", then the fault text.
        EXPECT_EQ(std::string(session.errbuf), folder.file(c.file).string() + ": " + c.fault) << c.what;
        // The message and its terminator must fit in errbuf.
        EXPECT_LT(std::strlen(session.errbuf), std::size_t{NETSIFT_ERRBUF_SIZE});
    }
    // A null error buffer is accepted, and failure is still reported by the null handle.
    EXPECT_EQ(netsift_open("/nonexistent-netsift-folder", nullptr), nullptr);  // no error buffer is fine
}

// The first sample frame goes to 08:00:20:09:4E:D2, which the shipped stations table
// names "mailhost".
TEST_F(SessionTest, SessionsOnDifferentFilesDecodeByTheirOwnFiles) {
    constexpr uint8_t kMailhost[6] = {0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2};
    DataFolder shipped, renamed;
    shipped.withShippedFiles();
    renamed.withShippedFiles();
    // Only the renamed folder's SYSTEM.BIN gains the extra table, which names the same address
    // "relayhost".
    writeBytes(renamed.file("SYSTEM.BIN"), withStation(readBytes("SYSTEM.BIN"), kMailhost, "relayhost"));

    // All three sessions are open at once, so each result shows that sessions keep their own
    // files. A null folder opens the default one.
    Session first(shipped.dir().c_str()), second(renamed.dir().c_str()), byDefault(nullptr);
    ASSERT_NE(first.handle, nullptr) << first.errbuf;
    ASSERT_NE(second.handle, nullptr) << second.errbuf;
    ASSERT_NE(byDefault.handle, nullptr) << byDefault.errbuf;  // the folder the library was loaded from
    const GoldenCase smtp{"smtp", {"level2", 1, 1, 1, 2, 55, 255}};
    // A placeholder stands in when no destination line is found, so the failure shows up as a
    // readable mismatch.
    auto destinationLine = [&](const Session& session) {
        const Decoded decoded =
            decodeCase(smtp, NETSIFT_MODE_DECODE, [&](DecodeRequest* r) { return netsift_decode(session.handle, r); });
        for (const std::string& text : texts(decoded))
            if (text.starts_with("MAC   Destination")) return text;
        return std::string("<no destination line>");
    };
    EXPECT_EQ(destinationLine(first), "MAC   Destination    08.00.20.09.4E.D2 (mailhost)");
    EXPECT_EQ(destinationLine(second), "MAC   Destination    08.00.20.09.4E.D2 (relayhost)");
    EXPECT_EQ(destinationLine(byDefault), "MAC   Destination    08.00.20.09.4E.D2 (mailhost)");

    // A folder whose files changed gives new sessions the new files; the open one keeps
    // what it loaded.
    writeBytes(shipped.file("SYSTEM.BIN"), withStation(readBytes("SYSTEM.BIN"), kMailhost, "newname"));
    // The new session reads the rewritten file in the same folder.
    Session reopened(shipped.dir().c_str());
    ASSERT_NE(reopened.handle, nullptr) << reopened.errbuf;
    EXPECT_EQ(destinationLine(reopened), "MAC   Destination    08.00.20.09.4E.D2 (newname)");
    // The session opened earlier still answers "mailhost", so it does not re-read its folder.
    EXPECT_EQ(destinationLine(first), "MAC   Destination    08.00.20.09.4E.D2 (mailhost)");
}

TEST_F(SessionTest, VersionIsTheLibrarysVersion) {
    const std::string version = netsift_version();
    // Starting at -1 means a field that sscanf leaves unread fails the major check.
    int major = -1, minor = -1, patch = -1;
    char end = 0;
    // The trailing %c requires that nothing follows the patch number. "1.2.3" yields 3, while
    // "1.2.3-rc" also fills end and yields 4.
    EXPECT_EQ(std::sscanf(version.c_str(), "%d.%d.%d%c", &major, &minor, &patch, &end), 3) << version;
    EXPECT_GE(major, 1);
}

}  // namespace
}  // namespace netsift::testing
