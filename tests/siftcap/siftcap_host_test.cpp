// siftcap as a host of the library: the same lines as the sample program, the position
// rule of the JSON output, and finding the data files from anywhere, installed or not.
#include <pcap/pcap.h>

#include <filesystem>

#include "siftcap_fixture.h"
#include "siftshow/sample_frames.h"

namespace siftcap::testing {
namespace {

void writeSampleFrames(const std::string& file) {
    std::vector<CapturedFrame> frames;
    for (const auto& entry : siftshow::frameTable) {
        CapturedFrame frame;
        frame.bytes.assign(entry.frame, entry.frame + entry.length);
        frame.time.tv_sec = 1797187198 + static_cast<time_t>(frames.size());
        frames.push_back(std::move(frame));
    }
    writePcap(file, DLT_EN10MB, frames);
}

std::string binFolder() { return std::filesystem::path(SIFTCAP_PATH).parent_path().string(); }

TEST_F(SiftcapTest, SampleFramesDecodeExactlyAsTheSampleProgramPrintsThem) {
    writeSampleFrames(path("sample.pcap"));
    auto json = siftcap({"--json", path("sample.pcap")});
    ASSERT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.err, "");
    const auto objects = jsonLines(json.out);
    ASSERT_EQ(objects.size(), 2u);

    ProgramRun sample;
    sample.args = {SIFTSHOW_PATH};
    sample.cwd = binFolder();
    auto shown = runProgram(sample);
    ASSERT_EQ(shown.exitCode, 0);
    const auto banner = shown.out.find('\n');
    ASSERT_NE(banner, std::string::npos);

    // The sample program writes two line feeds, then each line and a line feed.
    std::string expected;
    std::string text;
    for (size_t i = 0; i < objects.size(); ++i) {
        expected += "\n\n";
        text += (i ? "\n" : "") + std::string("frame ") + std::to_string(i + 1) + ", 2026-12-13T18:" +
                (i ? "39:59" : "39:58") + ".000000Z, " + std::to_string(siftshow::frameTable[i].length) + " bytes\n";
        for (const auto& line : texts(objects[i])) {
            expected += line + "\n";
            text += line + "\n";
        }
    }
    EXPECT_EQ(shown.out.substr(banner + 1), expected);
    EXPECT_EQ(siftcap({path("sample.pcap")}).out, text);
}

// Decode-mode lines come from fields and carry their position; the single empty line of a
// decode that found nothing does not; dump lines never do.
TEST_F(SiftcapTest, JsonLinesCarryPositionsExactlyWhenTheLibraryGivesThem) {
    writeSampleFrames(path("sample.pcap"));
    const std::vector<std::string> positionKeys = {"text", "layer", "offset", "length", "mask"};
    for (const char* detail : {"1", "2", "4"}) {
        SCOPED_TRACE(detail);
        auto result = siftcap({"--json", "--detail", detail, path("sample.pcap")});
        ASSERT_EQ(result.exitCode, 0);
        const auto objects = jsonLines(result.out);
        ASSERT_EQ(objects.size(), 2u);
        for (size_t i = 0; i < objects.size(); ++i) {
            const auto& lines = objects[i].at("lines").items;
            ASSERT_FALSE(lines.empty());
            if (lines.size() == 1 && lines[0].at("text").text.empty()) {
                EXPECT_EQ(lines[0].keys(), std::vector<std::string>{"text"});
                continue;
            }
            for (const auto& line : lines) {
                EXPECT_EQ(line.keys(), positionKeys) << line.at("text").text;
                EXPECT_GE(line.at("offset").number, 0);
                EXPECT_LE(line.at("offset").number, siftshow::frameTable[i].length);
            }
        }
    }
    auto dump = jsonLines(siftcap({"--json", "--mode", "chars", path("sample.pcap")}).out);
    ASSERT_EQ(dump.size(), 2u);
    for (const auto& line : dump[0].at("lines").items) EXPECT_EQ(line.keys(), std::vector<std::string>{"text"});
}

TEST_F(SiftcapTest, DataFilesAreFoundFromAnyFolderOrNamedPlainly) {
    writeSampleFrames(path("sample.pcap"));
    std::filesystem::create_directory(path("elsewhere"));
    const auto fromBin = siftcap({"--json", path("sample.pcap")}, binFolder());
    // A capture named relative to the folder siftcap was started in.
    const auto fromElsewhere = siftcap({"--json", "../sample.pcap"}, path("elsewhere"));
    EXPECT_EQ(fromElsewhere.exitCode, 0);
    EXPECT_EQ(fromElsewhere.err, "");
    EXPECT_EQ(fromElsewhere.out, fromBin.out);

    const auto named = siftcap({"--json", "--data-dir", binFolder(), "../sample.pcap"}, path("elsewhere"));
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_EQ(named.out, fromBin.out);

    const auto missing = siftcap({"--data-dir", path("elsewhere"), path("sample.pcap")});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "siftcap: data files PROTOCOL.PTC and SYSTEM.BIN not found in " + path("elsewhere") + "\n");
}

TEST_F(SiftcapTest, AnInstalledSiftcapFindsItsLibraryAndDataFromAnotherFolder) {
    writeSampleFrames(path("sample.pcap"));
    ProgramRun install;
    install.args = {CMAKE_COMMAND_PATH, "--install", NETSIFT_BINARY_DIR, "--prefix", path("prefix")};
    install.timeoutSeconds = 300;
    const auto installed = runProgram(install);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    ASSERT_TRUE(std::filesystem::exists(path("prefix/bin/siftcap")));

    std::filesystem::create_directory(path("elsewhere"));
    ProgramRun run;
    run.args = {path("prefix/bin/siftcap"), "--json", "../sample.pcap"};
    run.cwd = path("elsewhere");
    const auto result = runProgram(run);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, siftcap({"--json", path("sample.pcap")}).out);
}

}  // namespace
}  // namespace siftcap::testing
