// Dumps that build back to the same bytes, the command line, and dumps of corrupt
// files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "data_fixture.h"

namespace netsift::testing {
namespace {

namespace fs = std::filesystem;

// The sources mix syntax on purpose, and the dump test expects a canonical form back: states
// renamed s0, s1 and so on in declaration order, and hex written as decimal, so 0x888 returns as
// 2184 and 0x86DD as 34525.
const std::vector<data::SourceFile> kProtocol = {
    {"protocol/00-layers.txt",
     "layer 0 MAC \"Media Access Control\"\nlayer 1 LLC \"Logical Link\"\nlayer 5 IP \"Internet Protocol\"\n"
     "layer 7 TCP \"Transmission Control\"\nlayer 9 DATA \"\"\n"},
    {"protocol/10-mac.txt",
     "template 0 ethernet\n"
     "field \"MAC header\" MAC 124 0 0 separator kind=title\n"
     "field Destination  MAC 124 0 6 hex names=stations\n"
     "field Source       MAC 124 6 6 hex names=stations\n"
     "field Type         MAC 24+data 12 2 hex names=ethertypes\n"
     "template 2\n"
     "field DSAP 1 124 14 1 hex names=llc-saps mask=0xFE\n"},
    {"protocol/20-tcp.txt",
     "template 6 tcp\n"
     "field Flags TCP 24 13 1 tcp-flags kind=flags bits=2:6 mask=0x3F names=hex\n"
     "field \"Odd  name\" TCP 0x31 -7 3 12 table=200 repeat=4\n"
     "field Data DATA 4 0 255 hex-chars kind=payload\n"
     "field State TCP 1 0 1 number kind=99 names=fixed:160\n"
     "field Port TCP 124+data+source 0 2 number\n"
     "field Fact TCP 4+summary 0 2 number\n"
     "field Name TCP 124+destination 0 0 dns-name\n"},
    {"protocol/30-graph.txt",
     "template 300 item\n"
     "field Item TCP 124 0 1 number\n"
     "field Bytes TCP 4 1 0 hex\n"
     "entry ethertype 0x88B5 head\n"
     "entry tcp-options item\n"
     "entry tcp-options 2 head\n"
     "state head template=300 select=-2:2&0xFFF0>>4 save decodable=4:2+40 enter=1:1*8+8 advance=2 next=item\n"
     "on 0x888 item\n"
     "on 7 back\n"
     "state item template=300 select=saved list=head need=3 min=2 length=1:1-2 advance=1:1 bad=rest next=stop\n"
     "on 0 item\n"
     "state rest template=300 length=rest advance=rest\n"
     "state back select=0:4 handoff=ip-protocol\n"
     "entry link-type 113 cooked\n"
     "state cooked template=300 select=const:0x86DD advance=16 handoff=ethertype\n"
     "entry tcp-port any guess\n"
     "state guess select=0:2 mark length=name:2+1 advance=0:3&0x1FF*2-1 next=ber\n"
     "on 0x1603 ber\n"
     "state ber length=ber-header:0-1 enter=ber-size:0 advance=line:0 decodable=line-text:-3\n"
     // The graph's own templates: slots between them stay empty, an empty last one is not kept.
     "template 433 lone\n"
     "field Lone TCP 124+summary -2 1 number names=ethertypes\n"
     "field Colour TCP 24+data 0 1 number names=colours\n"
     "template 520 pair\n"
     "field Pair TCP 124 0 1 number\n"
     "field Rest DATA 4 1 0 hex-chars kind=payload repeat=255\n"
     "template 700 nothing\n"
     "state pair template=520 length=rest\n"
     "entry ethertype 0x88B6 pair\n"},
};
// Tables 0, 2, 9, 55 and 77 plus extension tables 0 and 3; the dump test shows their names are not
// all kept, with table 77 returning as table-77 and the extensions as extension-0 and extension-3.
const std::vector<data::SourceFile> kNames = {
    {"names/stations.txt", "table 0 stations\n08:00:20:09:4e:d2 gateway\nFF-FF-FF-FF-FF-FF \" everyone \"\n"},
    {"names/ethertypes.txt", "table 2 ethertypes\n0800 IPv4\n0806 ARP # resolution\n"},
    {"names/saps.txt", "table 9 llc-saps\nAA SNAP\nF0 NetBIOS\nE0 \"IPX # Novell\"\n"},
    {"names/texts.txt", "table 55 fixed-texts\nA0 Connection state\n"},
    {"names/extra.txt", "table 77 my-table keylength=3\n000000 zero\n"},
    {"names/more-saps.txt", "extension-table 3 more-saps continues=llc-saps\nFE OSI\n"},
    {"names/colours.txt", "extension-table 0 colours keylength=1\n01 red\n"},
};

// Splits a SYSTEM.BIN dump into one source per table line.
std::vector<data::SourceFile> splitTables(const std::string& dump) {
    std::vector<data::SourceFile> files;
    std::istringstream lines(dump);
    // A table or extension-table header starts a new source named by its index, and every later
    // line up to the next header goes into it; lines before the first header are dropped. "table 0
    // a\nAA x\ntable 2 b\n" gives names/0.txt with two lines and names/1.txt with one.
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("table ") || line.starts_with("extension-table "))
            files.push_back({"names/" + std::to_string(files.size()) + ".txt", ""});
        if (!files.empty()) files.back().text += line + "\n";
    }
    return files;
}

// Dumps both files, builds the dumps again and expects the very same bytes.
void expectRoundTrip(const data::DataImages& images) {
    std::string protocolDump, nameDump, error;
    ASSERT_TRUE(data::dumpDataFile(images.protocolFile, protocolDump, error)) << error;
    ASSERT_TRUE(data::dumpDataFile(images.nameFile, nameDump, error)) << error;
    // The protocol dump goes back as one source and the name dump as one source per table; any
    // diagnostic fails the test through compileFixture.
    const auto rebuilt = compileFixture({{"protocol/dump.txt", protocolDump}}, splitTables(nameDump));
    EXPECT_EQ(rebuilt.protocolFile, images.protocolFile) << protocolDump;
    EXPECT_EQ(rebuilt.nameFile, images.nameFile) << nameDump;
}

TEST(RoundTrip, DumpsOfCompiledFilesBuildBackToTheSameBytes) {
    const auto images = compileFixture(kProtocol, kNames);
    expectRoundTrip(images);

    std::string dump, error;
    ASSERT_TRUE(data::dumpDataFile(images.protocolFile, dump, error));
    EXPECT_NE(dump.find("layer 9   DATA   \"\""), std::string::npos) << dump;
    // The dump pads columns to fixed widths, so these searches pin exact spacing; the Type field
    // was written with other spacing and still comes back in this form.
    EXPECT_NE(dump.find("field Type             MAC   24+data  12    2   hex names=ethertypes\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("names=stations"), std::string::npos);
    EXPECT_NE(dump.find("field \"Odd  name\""), std::string::npos);
    // names= moves ahead of bits= and mask=, whatever order the source used.
    EXPECT_NE(dump.find("tcp-flags kind=flags names=hex bits=2:6 mask=0x3F"), std::string::npos) << dump;
    // next= moves up behind save, decodable= goes last, and the on lines come back as 7 before
    // 2184 although the source gave 0x888 first.
    EXPECT_NE(dump.find("state s0 template=300 select=-2:2&0xFFF0>>4 save next=s1 enter=1:1*8+8 advance=2 decodable=4:2+40\n"
                        "on 7 s3\non 2184 s1\n"), std::string::npos) << dump;
    // An entry written without a key, like the first tcp-options one, dumps with key 0.
    EXPECT_NE(dump.find("entry tcp-options 0 s1\nentry tcp-options 2 s0\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("entry link-type 113 s4\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("state s4 template=300 select=const:34525 handoff=ethertype advance=16\n"), std::string::npos) << dump;
    // The graph's templates come back as template lines of their own numbers, after the fixed ones.
    const std::size_t lone = dump.find("\ntemplate 433\n");
    EXPECT_GT(lone, dump.find("\ntemplate 300\n"));
    EXPECT_NE(dump.find("field Lone "), std::string::npos) << dump;
    EXPECT_GT(dump.find("\ntemplate 520\n"), lone);
    EXPECT_EQ(dump.find("template 700"), std::string::npos) << dump;
    // State pair is the eighth declared, so it dumps as s7, still naming template 520.
    EXPECT_NE(dump.find("state s7 template=520 length=rest\n"), std::string::npos) << dump;
    ASSERT_TRUE(data::dumpDataFile(images.nameFile, dump, error));
    // Table 77 keeps its keylength under a generated name, and the key and text are separated by
    // two spaces.
    EXPECT_NE(dump.find("table 77 table-77 keylength=3\n000000  zero\n"), std::string::npos) << dump;
    // Quoted text keeps its surrounding spaces, and the dash-separated key from the source comes
    // back with colons.
    EXPECT_NE(dump.find("FF:FF:FF:FF:FF:FF \" everyone \""), std::string::npos) << dump;
    // Extension tables come back behind the directory's, numbered and continuing as
    // they were, and graph records name them by number.
    EXPECT_NE(dump.find("extension-table 0 extension-0 keylength=1\n01  red\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("extension-table 3 extension-3 keylength=1 continues=llc-saps\nFE  OSI\n"), std::string::npos)
        << dump;
    ASSERT_TRUE(data::dumpDataFile(images.protocolFile, dump, error));
    EXPECT_NE(dump.find("24+data  0     1   number names=extension:0\n"), std::string::npos) << dump;
}

// Runs only when the build defines NETSIFT_SHIPPED_DATA_DIR, the folder holding PROTOCOL.PTC and
// SYSTEM.BIN.
TEST(RoundTrip, ShippedDataBuildsBackToTheSameBytes) {
#ifndef NETSIFT_SHIPPED_DATA_DIR
    GTEST_SKIP() << "this build does not compile the data files";
#else
    data::DataImages shipped;
    // Each pair carries a pointer into shipped, so the structured-binding copy still fills the
    // real fields.
    for (auto [name, bytes] : {std::pair{"PROTOCOL.PTC", &shipped.protocolFile}, {"SYSTEM.BIN", &shipped.nameFile}}) {
        std::ifstream in(fs::path(NETSIFT_SHIPPED_DATA_DIR) / name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    expectRoundTrip(shipped);
#endif
}

// Each corrupted image must either dump or fail with a non-empty message; a crash or hang fails
// the run.
TEST(RoundTrip, DumpsOfCorruptFilesFailWithAMessageOrShowWhatIsThere) {
    const auto images = compileFixture(kProtocol, kNames);
    // Fixed seed, so every run tries the same corrupted files.
    std::mt19937 random(99);
    for (const Bytes* good : {&images.protocolFile, &images.nameFile}) {
        for (int round = 0; round < 400; ++round) {
            Bytes file = *good;
            // One to six random bytes are overwritten per round.
            for (int i = 0, flips = 1 + static_cast<int>(random() % 6); i < flips; ++i)
                file[random() % file.size()] = static_cast<uint8_t>(random());
            // Every third round (0, 3, 6, and so on) also cuts the file to a random shorter
            // length, possibly zero.
            if (round % 3 == 0) file.resize(random() % file.size());
            std::string dump, error;
            if (!data::dumpDataFile(file, dump, error)) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
    std::string dump, error;
    // Two hundred zero bytes are neither kind of image, and the message must say so with the word
    // neither.
    EXPECT_FALSE(data::dumpDataFile(Bytes(200, 0), dump, error));
    EXPECT_NE(error.find("neither"), std::string::npos);
}

#ifdef NETSIFT_DATA_TOOL
}  // namespace
}  // namespace netsift::testing

#include <sys/wait.h>

namespace netsift::testing {
namespace {

struct CommandRun {
    int status;
    std::string output;  // standard output and standard error together
};

CommandRun run(const std::string& arguments) {
    // Merging standard error into the pipe lets the tests compare error messages as output.
    const std::string command = std::string(NETSIFT_DATA_TOOL) + " " + arguments + " 2>&1";
    // Status stays -1 when popen fails or when the tool does not exit normally, as WIFEXITED
    // decides below.
    CommandRun result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void writeSources(const fs::path& folder, const std::vector<data::SourceFile>& sources) {
    for (const auto& source : sources) {
        // Source paths carry subfolders such as protocol/, which must exist before the file is
        // written.
        fs::create_directories((folder / source.path).parent_path());
        std::ofstream(folder / source.path, std::ios::binary) << source.text;
    }
}

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Command, BuildsDumpsAndRejectsAsItSays) {
    // The tool inherits the current directory, so the relative src and out paths here and in
    // readBytes resolve inside the temporary folder.
    TemporaryWorkDir folder;
    writeSources(folder.path() / "src", kProtocol);
    writeSources(folder.path() / "src", kNames);
    // A non-source file in the tree; the build must still match compileFixture byte for byte, so
    // it is passed over.
    std::ofstream(folder.path() / "src/protocol/notes.md") << "not a source";

    CommandRun built = run("build src out");
    ASSERT_EQ(built.status, 0) << built.output;
    // A successful build prints nothing.
    EXPECT_EQ(built.output, "");
    const auto images = compileFixture(kProtocol, kNames);
    EXPECT_EQ(readBytes("out/PROTOCOL.PTC"), images.protocolFile);
    EXPECT_EQ(readBytes("out/SYSTEM.BIN"), images.nameFile);

    std::string expected, error;
    ASSERT_TRUE(data::dumpDataFile(images.nameFile, expected, error));
    const CommandRun dumped = run("dump out/SYSTEM.BIN");
    EXPECT_EQ(dumped.status, 0);
    // The command's dump must equal the library's dump exactly.
    EXPECT_EQ(dumped.output, expected);

    std::ofstream(folder.path() / "src/protocol/30-bad.txt") << "template 9\n\nfield X MAC 124 0 1 hexx\nfield Y 200 124 0 1 hex\n";
    const CommandRun rejected = run("build src out2");
    EXPECT_EQ(rejected.status, 1);
    EXPECT_EQ(rejected.output, "src/protocol/30-bad.txt:3: field 'X': unknown display type 'hexx'\n"
                               "src/protocol/30-bad.txt:4: field 'Y': layer 200 has no short name\n");
    EXPECT_FALSE(fs::exists("out2"));

    const CommandRun notData = run("dump src/names/saps.txt");
    EXPECT_EQ(notData.status, 1);
    // rfind at position 0 is a starts-with test: the message begins with the path.
    EXPECT_EQ(notData.output.rfind("src/names/saps.txt: is neither", 0), 0u) << notData.output;
    EXPECT_EQ(run("dump missing.bin").status, 1);
    EXPECT_EQ(run("build nowhere out").status, 1);
    // Usage mistakes exit with 2, apart from the 1 for a build or dump that fails.
    for (const char* usage : {"", "build src", "dump", "compile src out", "dump a b"}) EXPECT_EQ(run(usage).status, 2) << usage;
}
#endif

}  // namespace
}  // namespace netsift::testing
