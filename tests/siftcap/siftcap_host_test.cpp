// siftcap as a host of the library: the same lines as the sample program, the position
// rule of the JSON output, and finding the data files from anywhere, installed or not.
#include <pcap/pcap.h>

#include <algorithm>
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

// At the sample program's width of 55; siftcap's own default is wider.
TEST_F(SiftcapTest, SampleFramesDecodeExactlyAsTheSampleProgramPrintsThem) {
    writeSampleFrames(path("sample.pcap"));
    auto json = siftcap({"--json", "--width", "55", path("sample.pcap")});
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
    EXPECT_EQ(siftcap({"--width", "55", path("sample.pcap")}).out, text);
}

// Decode-mode lines come from fields and carry their position; dump lines never do.
// Field lines also carry the field's name and value apart; banners, blank lines and the
// lines of the layer column alone do not.
TEST_F(SiftcapTest, JsonLinesCarryPositionsExactlyWhenTheLibraryGivesThem) {
    writeSampleFrames(path("sample.pcap"));
    const std::vector<std::string> positionKeys = {"text", "layer", "offset", "length", "mask"};
    const std::vector<std::string> fieldKeys = {"text", "field", "value", "layer", "offset", "length", "mask"};
    for (const char* detail : {"1", "2", "4"}) {
        SCOPED_TRACE(detail);
        auto result = siftcap({"--json", "--detail", detail, path("sample.pcap")});
        ASSERT_EQ(result.exitCode, 0);
        const auto objects = jsonLines(result.out);
        ASSERT_EQ(objects.size(), 2u);
        for (size_t i = 0; i < objects.size(); ++i) {
            const auto& lines = objects[i].at("lines").items;
            ASSERT_GT(lines.size(), 1u);
            bool destination = false;
            bool source = false;
            for (const auto& line : lines) {
                const std::string& text = line.at("text").text;
                const bool banner = text.find("*****") != std::string::npos;
                EXPECT_EQ(line.keys(), banner || text.size() <= 6 ? positionKeys : fieldKeys) << text;
                if (line.has("field")) {
                    // The name column is 14 wide behind the layer's 6, the value after a blank.
                    std::string name = line.at("field").text;
                    EXPECT_FALSE(name.empty());
                    name.resize(15, ' ');
                    EXPECT_EQ(text, text.substr(0, 6) + name + line.at("value").text);
                }
                const double offset = line.at("offset").number;
                const double length = line.at("length").number;
                EXPECT_GE(offset, 0);
                EXPECT_LT(offset, siftshow::frameTable[i].length);
                destination |= offset == 0 && length == 6;
                source |= offset == 6 && length == 6;
            }
            EXPECT_TRUE(destination && source) << "the hardware addresses are shown where they lie";
        }
    }
    auto dump = jsonLines(siftcap({"--json", "--mode", "chars", path("sample.pcap")}).out);
    ASSERT_EQ(dump.size(), 2u);
    for (const auto& line : dump[0].at("lines").items) EXPECT_EQ(line.keys(), std::vector<std::string>{"text"});
}

// What a pipeline selects by: the name and the value as shown, repeated names numbered,
// and on the last line of a decode that lost lines the value without the marker.
TEST_F(SiftcapTest, JsonFieldLinesNameTheFieldAndItsValue) {
    writeSampleFrames(path("sample.pcap"));
    auto fieldsOf = [](const JsonValue& frame) {
        std::vector<std::pair<std::string, std::string>> fields;
        for (const auto& line : frame.at("lines").items)
            if (line.has("field")) fields.emplace_back(line.at("field").text, line.at("value").text);
        return fields;
    };
    auto has = [](const auto& fields, const std::string& name, const std::string& value) {
        return std::find(fields.begin(), fields.end(), std::pair(name, value)) != fields.end();
    };
    const auto objects = jsonLines(siftcap({"--json", path("sample.pcap")}).out);
    ASSERT_EQ(objects.size(), 2u);
    const auto smtp = fieldsOf(objects[0]);
    EXPECT_TRUE(has(smtp, "Destination", "08.00.20.09.4E.D2 (mailhost)"));
    EXPECT_TRUE(has(smtp, "Don't fragment", "_.0._._._._._._ (no)"));
    EXPECT_TRUE(has(smtp, "Dest. port", "25 (smtp)"));
    EXPECT_TRUE(has(smtp, "Flags", "_._.0.ACK.PSH.0.0.0"));
    EXPECT_TRUE(has(smtp, "Data   0/0054", "MAIL From:<alice@example.org>.."));
    const auto snmp = fieldsOf(objects[1]);
    EXPECT_TRUE(has(snmp, "Community", "public"));
    EXPECT_TRUE(has(snmp, "Object", "mib2.4.20.1.2.192.9.200.91"));
    EXPECT_TRUE(has(snmp, "Source port", "161 (snmp)"));

    const auto cut = jsonLines(siftcap({"--json", "--max-lines", "5", path("sample.pcap")}).out);
    ASSERT_EQ(cut.size(), 2u);
    const auto& last = cut[0].at("lines").items.back();
    EXPECT_EQ(last.at("text").text, "MAC   Type           08.00 (IPv4)   <*there is more*>");
    EXPECT_EQ(last.at("field").text, "Type");
    EXPECT_EQ(last.at("value").text, "08.00 (IPv4)");

    // Below the name column nothing can be told apart.
    const auto narrow = jsonLines(siftcap({"--json", "--width", "20", path("sample.pcap")}).out);
    ASSERT_EQ(narrow.size(), 2u);
    for (const auto& line : narrow[0].at("lines").items) EXPECT_FALSE(line.has("field")) << line.at("text").text;
}

// The longest lines the shipped data files give: an IPv6 address of eight four-digit
// groups and the ICMP code with the longest name for its number. The default width shows them whole, and is no wider than
// the longest of them.
TEST_F(SiftcapTest, TheDefaultWidthCutsNoLineOfTheShippedData) {
    std::vector<uint8_t> icmp = udpFrame(0x2B04, 0, "12345678");  // ICMP type 43, code 4
    icmp[23] = 1;                                               // ICMP
    std::vector<uint8_t> ipv6 = {0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x86, 0xDD,
                                 0x60, 0x00, 0x00, 0x00, 0x00, 0x08, 0x11, 0x40};
    for (int address = 0; address < 2; ++address)
        for (uint8_t group : {0x20, 0x01, 0x1D, 0xB8, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66})
            ipv6.push_back(static_cast<uint8_t>(group + address));
    ipv6.insert(ipv6.end(), {0x04, 0x00, 0x04, 0x01, 0x00, 0x08, 0x00, 0x00});
    CapturedFrame first, second;
    first.bytes = icmp;
    second.bytes = ipv6;
    writePcap(path("longest.pcap"), DLT_EN10MB, {first, second});
    // Banners grow with the width, so they are left out of the comparison.
    std::vector<std::string> lines;
    for (const char* level : {"2", "4"}) {
        const auto byDefault = siftcap({"--detail", level, "--titles", "off", path("longest.pcap")});
        const auto widest = siftcap({"--detail", level, "--titles", "off", "--width", "255", path("longest.pcap")});
        ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
        EXPECT_EQ(byDefault.out, widest.out);
        for (const auto& line : splitLines(byDefault.out)) lines.push_back(line);
    }
    for (const char* expected : {"ICMP  Code           4 (multiple interfaces satisfy query)",
                                 "IPV6  Source address 2001:1db8:1111:2222:3333:4444:5555:6666"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    size_t longest = 0;
    for (const auto& line : lines) longest = std::max(longest, line.size());
    EXPECT_EQ(longest, 60u);
}

// A data folder that cannot serve stops the run before the first frame, with the file and
// its fault named and the data-files exit code: no empty decodes that look like success.
TEST_F(SiftcapTest, ADataFolderWithMissingOrCorruptFilesIsNamedAndRefused) {
    writeSampleFrames(path("sample.pcap"));
    const std::string shipped = binFolder();
    struct Case {
        const char* folder;
        const char* emptyFile;   // written empty
        const char* missingFile; // not copied
        const char* named;
        const char* fault;
    } const cases[] = {
        {"empty-protocol", "PROTOCOL.PTC", nullptr, "PROTOCOL.PTC", "it is cut short in its header"},
        {"empty-names", "SYSTEM.BIN", nullptr, "SYSTEM.BIN", "it is cut short in its header"},
        {"no-names", nullptr, "SYSTEM.BIN", "SYSTEM.BIN", "cannot be opened (No such file or directory)"},
    };
    for (const Case& c : cases) {
        const std::string folder = path(c.folder);
        std::filesystem::create_directory(folder);
        for (const char* name : {"PROTOCOL.PTC", "SYSTEM.BIN"}) {
            if (c.missingFile && std::string(name) == c.missingFile) continue;
            if (c.emptyFile && std::string(name) == c.emptyFile) writeFile(folder + "/" + name, "");
            else std::filesystem::copy_file(shipped + "/" + name, folder + "/" + name);
        }
        for (const char* jobs : {"1", "2"}) {
            const auto result = siftcap({"--json", "-j", jobs, "--data-dir", folder, path("sample.pcap")});
            EXPECT_EQ(result.exitCode, 3) << c.folder;
            EXPECT_EQ(result.out, "") << c.folder;
            EXPECT_EQ(result.err, "siftcap: " + folder + "/" + c.named + ": " + c.fault + "\n") << c.folder;
        }
    }
}

// Each switch and level changes the decode the way the request field says.
TEST_F(SiftcapTest, DecodeSettingsShapeTheLines) {
    writeSampleFrames(path("sample.pcap"));
    auto decode = [&](std::vector<std::string> options) {
        options.insert(options.end(), {"--json", path("sample.pcap")});
        auto result = siftcap(options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::vector<std::string>> frames;
        for (const auto& object : jsonLines(result.out)) frames.push_back(texts(object));
        EXPECT_EQ(frames.size(), 2u);
        frames.resize(2);
        return frames;
    };
    auto count = [](const std::vector<std::string>& lines, auto predicate) {
        return std::count_if(lines.begin(), lines.end(), predicate);
    };
    auto banner = [](const std::string& line) { return line.find("*****") != std::string::npos; };
    auto empty = [](const std::string& line) { return line.empty(); };

    const auto normal = decode({});
    const auto summary = decode({"--detail", "summary"});
    const auto full = decode({"-V"});
    const auto noTitles = decode({"--titles", "off"});
    const auto bare = decode({"--titles", "off", "--separators", "off"});
    const auto noPayload = decode({"--payload", "off"});
    const auto narrow = decode({"--width", "12", "--max-lines", "5"});
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(count(normal[i], banner), 0);
        EXPECT_GT(count(normal[i], empty), 0);
        EXPECT_LT(summary[i].size(), normal[i].size());
        EXPECT_GT(full[i].size(), normal[i].size());
        EXPECT_EQ(count(noTitles[i], banner), 0);
        EXPECT_EQ(count(bare[i], banner) + count(bare[i], empty), 0);
        // The SNMP message is described to its last byte: only the mail has payload to leave out.
        if (i == 0) EXPECT_LT(noPayload[i].size(), normal[i].size());
        else EXPECT_EQ(noPayload[i].size(), normal[i].size());
        ASSERT_EQ(narrow[i].size(), 5u);
        for (size_t j = 0; j < 5; ++j) EXPECT_EQ(narrow[i][j], normal[i][j].substr(0, 12));
    }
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
    EXPECT_EQ(missing.err, "siftcap: " + path("elsewhere") + "/PROTOCOL.PTC: cannot be opened (No such file or directory)\n");
}

// An install made with cmake --install --prefix into a folder of its own: its programs
// find the library from their own folder and its netsift.pc names the tree it lies in,
// with nothing in the environment pointing there.
TEST_F(SiftcapTest, AnInstalledTreeWorksFromAnotherFolder) {
    writeSampleFrames(path("sample.pcap"));
    const std::string prefix = path("prefix");
    ProgramRun install;
    install.args = {CMAKE_COMMAND_PATH, "--install", NETSIFT_BINARY_DIR, "--prefix", prefix};
    const auto installed = runProgram(install);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    ASSERT_TRUE(std::filesystem::exists(prefix + "/bin/siftcap"));
    std::filesystem::create_directory(path("elsewhere"));
    const std::string dataFolder = prefix + "/" + INSTALL_DATADIR + "/netsift";
    // Every run here without LD_LIBRARY_PATH, so only what is written in the files counts.
    auto runClean = [&](std::vector<std::string> args, const std::string& cwd) {
        args.insert(args.begin(), {"/usr/bin/env", "-u", "LD_LIBRARY_PATH",
                                   "PKG_CONFIG_PATH=" + prefix + "/" + INSTALL_LIBDIR + "/pkgconfig"});
        ProgramRun run;
        run.args = std::move(args);
        run.cwd = cwd;
        return runProgram(run);
    };

    const auto version = runClean({prefix + "/bin/siftcap", "--version"}, path("elsewhere"));
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.rfind("siftcap ", 0), 0u) << version.out;

    const auto decoded = runClean({prefix + "/bin/siftcap", "--json", "../sample.pcap"}, path("elsewhere"));
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_EQ(decoded.err, "");
    EXPECT_EQ(decoded.out, siftcap({"--json", path("sample.pcap")}).out);

    // The sample program links the library; it reads the data files where it is started.
    ProgramRun built;
    built.args = {SIFTSHOW_PATH};
    built.cwd = binFolder();
    const auto sample = runClean({prefix + "/bin/siftshow"}, dataFolder);
    EXPECT_EQ(sample.exitCode, 0) << sample.err;
    EXPECT_EQ(sample.out, runProgram(built).out);

    const auto pcPrefix = runClean({PKG_CONFIG_PATH_TO_PROGRAM, "--variable=prefix", "netsift"}, path("elsewhere"));
    ASSERT_EQ(pcPrefix.exitCode, 0) << pcPrefix.err;
    EXPECT_EQ(std::filesystem::canonical(pcPrefix.out.substr(0, pcPrefix.out.find('\n'))),
              std::filesystem::canonical(prefix));

    // A C host compiled and linked only through pkg-config (and told where the library
    // lies by pkg-config too) decodes the sample program's first frame as siftcap does.
    const auto compiled = runClean(
        {"/bin/sh", "-c",
         "\"$1\" $2 -pthread -o host \"$4\" $(\"$3\" --cflags --libs netsift) -Wl,-rpath,\"$(\"$3\" --variable=libdir netsift)\"",
         "sh", C_COMPILER_PATH, C_COMPILER_FLAGS, PKG_CONFIG_PATH_TO_PROGRAM, INSTALLED_HOST_SOURCE},
        path("elsewhere"));
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
    const auto host = runClean({path("elsewhere/host")}, dataFolder);
    EXPECT_EQ(host.exitCode, 0) << host.err;
    const auto frames = jsonLines(siftcap({"--json", "--width", "55", path("sample.pcap")}).out);
    ASSERT_EQ(frames.size(), 2u);
    std::string expected;
    for (const auto& line : texts(frames[0])) expected += line + "\n";
    EXPECT_EQ(host.out, expected);

    // Two sessions on two data folders, one whose stations table names the mail host
    // otherwise (built from the sources by the installed compiler), on two threads.
    const std::string sources = path("sources");
    std::filesystem::copy(NETSIFT_SOURCE_DATA_DIR, sources, std::filesystem::copy_options::recursive);
    const std::string stations = sources + "/names/00-stations.txt";
    std::string table = readFile(stations);
    ASSERT_NE(table.find(" mailhost "), std::string::npos);
    table.replace(table.find(" mailhost "), 10, " relayhost ");
    writeFile(stations, table);
    const auto rebuilt = runClean({prefix + "/bin/netsift-data", "build", sources, path("renamed")}, path("elsewhere"));
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
    const auto both = runClean({path("elsewhere/host"), dataFolder, path("renamed")}, path("elsewhere"));
    EXPECT_EQ(both.exitCode, 0) << both.err;
    EXPECT_EQ(both.out,
              "MAC   Destination    08.00.20.09.4E.D2 (mailhost)\n"
              "MAC   Destination    08.00.20.09.4E.D2 (relayhost)\n");
}

}  // namespace
}  // namespace siftcap::testing
