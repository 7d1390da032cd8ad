// Every source the compiler must refuse, with the file and line it names.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "data_fixture.h"

namespace netsift::testing {
namespace {

// Joins line(0) through line(count - 1) in order, so each generated line can carry its own index.
std::string repeated(int count, const std::function<std::string(int)>& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line(i);
    return text;
}

const std::string kLayers = "layer 0 MAC \"Media\"\nlayer 5 IP \"Internet\"\nlayer 9 DATA \"\"\n";
// Table 2, always placed first among the name sources: names=ethertypes resolves against it, and
// the cases that redefine table 2, rename it or extend it are measured against this file.
const data::SourceFile kEthertypes{"names/ethertypes.txt", "table 2 ethertypes\n0800 IPv4\n"};

// One source that must be refused. The expected text is compared only as a prefix of the first
// message, so a case can stop before byte counts or wording it does not pin down.
struct Rejection {
    const char* what;
    std::string protocol;                    // protocol/p.txt, after the layer lines (line 4 on)
    std::vector<data::SourceFile> names;     // with kEthertypes before them
    std::string expected;                    // the start of the first message
};

// The cases cover field-line options, numbers and layers, display types and name tables, then the
// parse graph's entry, state and on lines, then name table sources and extension tables; each is
// compiled on its own, so it holds only the lines its message needs.
std::vector<Rejection> rejections() {
    auto field = [](const std::string& rest) { return "template 1\nfield " + rest + "\n"; };  // field on line 5
    return {
        {"unknown key", field("Type MAC 124 12 2 hex colour=red"), {}, "protocol/p.txt:5: field 'Type': unknown key 'colour'"},
        {"option without =", field("Type MAC 124 12 2 hex hexadecimal"), {}, "protocol/p.txt:5: field 'Type': 'hexadecimal' is not a key=value option"},
        {"key given twice", field("Type MAC 124 12 2 hex mask=0x0F mask=0xF0"), {}, "protocol/p.txt:5: field 'Type': key 'mask' is given twice"},
        {"template 1024", "template 1024\n", {}, "protocol/p.txt:4: template number '1024' is not a number from 0 to 1023"},
        {"template twice", "template 7\ntemplate 0x7\n", {}, "protocol/p.txt:5: template 7 is already defined at protocol/p.txt:4"},
        // One minus sign, before the whole number: the conversion underneath reads one of
        // its own, which took these as 5, -5 and 2.
        {"number with two minus signs", "template --5\n", {}, "protocol/p.txt:4: template number '--5' is not a number from 0 to 1023"},
        {"minus inside a hex number", field("Type MAC 124 0x-5 2 hex"), {}, "protocol/p.txt:5: field 'Type': offset '0x-5' is not a number from -32768 to 32767"},
        {"minus before and inside a hex number", field("Type MAC 124 12 -0x-2 hex"), {}, "protocol/p.txt:5: field 'Type': length '-0x-2' is not a number from 0 to 255"},
        {"minus sign alone", field("Type MAC 124 - 2 hex"), {}, "protocol/p.txt:5: field 'Type': offset '-' is not a number"},
        {"field outside a template", "field Type MAC 124 12 2 hex\n", {}, "protocol/p.txt:4: a field line needs a template line above it"},
        {"too few columns", field("Type MAC 124 12 2"), {}, "protocol/p.txt:5: a field line is"},
        {"unknown directive", "templat 1\n", {}, "protocol/p.txt:4: unknown directive 'templat'"},
        {"layer twice", "layer 5 IP2 \"x\"\n", {}, "protocol/p.txt:4: layer 5 is declared twice"},
        {"short name twice", "layer 6 IP \"x\"\n", {}, "protocol/p.txt:4: layer short name 'IP' is already used by layer 5"},
        {"numeric short name", "layer 6 17 \"x\"\n", {}, "protocol/p.txt:4: layer short name '17' is a number"},
        {"layer index 256", "layer 256 BIG \"x\"\n", {}, "protocol/p.txt:4: layer index '256' is not a number from 0 to 255"},
        {"layer without short name", field("Type 3 124 12 2 hex"), {}, "protocol/p.txt:5: field 'Type': layer 3 has no short name"},
        {"unknown layer", field("Type TCP 124 12 2 hex"), {}, "protocol/p.txt:5: field 'Type': unknown layer 'TCP'"},
        {"title without a title", field("Banner DATA 124 0 0 separator kind=title"), {}, "protocol/p.txt:5: field 'Banner': a title record needs a layer with a title, and layer 9 has none"},
        {"display type 37", field("Type MAC 124 12 2 37"), {}, "protocol/p.txt:5: field 'Type': display type 37 is above 36"},
        {"two roles", field("Type MAC 124+source+summary 12 2 hex"), {}, "protocol/p.txt:5: field 'Type': levels '124+source+summary' are not digits of 1, 2, 4, '-', with +data and one of +summary, +source, +destination, or 0xNN"},
        {"a named DNS name", field("Name MAC 124 12 2 dns-name names=ethertypes"), {}, "protocol/p.txt:5: field 'Name': a dns-name record keeps its distance to its message where names=, table= and bits= would go"},
        {"unknown display", field("Type MAC 124 12 2 hexadecimal"), {}, "protocol/p.txt:5: field 'Type': unknown display type 'hexadecimal'"},
        {"flag list without kind=flags", field("Flags MAC 124 12 1 tcp-flags"), {}, "protocol/p.txt:5: field 'Flags': unknown display type 'tcp-flags'"},
        {"display name for flags", field("Flags MAC 124 12 1 hex kind=flags"), {}, "protocol/p.txt:5: field 'Flags': unknown flag list 'hex'"},
        {"unknown kind", field("Type MAC 124 12 2 hex kind=banner"), {}, "protocol/p.txt:5: field 'Type': unknown record kind 'banner'"},
        {"table not shipped, by number", field("Type MAC 124 12 2 hex names=17"), {}, "protocol/p.txt:5: field 'Type': name table 17 is not among the name table sources"},
        {"fixed table not shipped", field("Proto IP 124 9 1 number names=ip-protocols"), {}, "protocol/p.txt:5: field 'Proto': name table 'ip-protocols' is not among the name table sources"},
        {"unknown table name", field("Type MAC 124 12 2 hex names=colours"), {}, "protocol/p.txt:5: field 'Type': unknown name table 'colours'"},
        {"fixed text 141", field("Type MAC 124 12 2 hex names=fixed:141"), {}, "protocol/p.txt:5: field 'Type': fixed texts are numbered 142 to 249"},
        {"names and table", field("Type MAC 124 12 2 hex names=ethertypes table=3"), {}, "protocol/p.txt:5: field 'Type': names= and table= both"},
        {"name of 15 characters", field("FifteenCharsLong MAC 124 0 1 hex"), {}, "protocol/p.txt:5: field 'FifteenCharsLong': the name is longer than 14 characters"},
        {"levels 3", field("Type MAC 13 12 2 hex"), {}, "protocol/p.txt:5: field 'Type': levels '13' are not"},
        {"levels twice", field("Type MAC 44 12 2 hex"), {}, "protocol/p.txt:5: field 'Type': levels '44' are not"},
        {"offset 32768", field("Type MAC 124 32768 2 hex"), {}, "protocol/p.txt:5: field 'Type': offset '32768' is not a number"},
        {"length 256", field("Type MAC 124 12 0x100 hex"), {}, "protocol/p.txt:5: field 'Type': length '0x100' is not a number from 0 to 255"},
        {"bits start 8", field("Type MAC 124 12 1 bits bits=8:1"), {}, "protocol/p.txt:5: field 'Type': bits=8:1 is not START:COUNT"},
        {"mask 256", field("Type MAC 124 12 1 hex mask=256"), {}, "protocol/p.txt:5: field 'Type': mask=256 is not a number from 0 to 255"},
        {"repeat -1", field("Type MAC 124 12 1 hex repeat=-1"), {}, "protocol/p.txt:5: field 'Type': repeat=-1 is not a number"},
        {"open quote", "template 1\nfield \"Type MAC 124 12 2 hex\n", {}, "protocol/p.txt:5: quoted text is not closed"},
        {"256 fields", "template 1\n" + repeated(256, [](int i) { return "field F MAC 124 " + std::to_string(i) + " 1 hex\n"; }), {}, "protocol/p.txt:260: template 1 has more than 255 fields"},
        {"descriptions beyond the store", repeated(16, [](int t) {
             // Templates 0 to 15, each filled to the 255-field maximum: each one is valid alone,
             // but together they exceed the descriptions' store, and the message names no file
             // line; it is checked only up to where its byte count begins.
             return "template " + std::to_string(t) + "\n" + repeated(255, [](int) { return std::string("field F MAC 124 0 1 hex\n"); });
         }), {}, "protocol: the descriptions take "},

        {"bit field start 16", field("Type MAC 124 12 2 number kind=bit-field bits=16:1"), {}, "protocol/p.txt:5: field 'Type': bits=16:1 is not START:COUNT (START 0-15"},

        // The parse graph's lines (template 1 with one field is on lines 4 and 5).
        {"entry point unknown", field("T MAC 124 0 1 hex") + "entry ether-type 0x8100 s\nstate s\n", {}, "protocol/p.txt:6: unknown entry point 'ether-type'"},
        {"entry without its value", field("T MAC 124 0 1 hex") + "entry udp-port s\nstate s\n", {}, "protocol/p.txt:6: entry udp-port needs a VALUE"},
        {"entry value with a leading zero", field("T MAC 124 0 1 hex") + "entry ethertype 0800 s\nstate s\n", {}, "protocol/p.txt:6: value '0800' has a leading zero"},
        {"entry value too big for a port", field("T MAC 124 0 1 hex") + "entry udp-port 70000 s\nstate s\n", {}, "protocol/p.txt:6: value '70000' is outside 0 to 65535"},
        {"entry twice", field("T MAC 124 0 1 hex") + "entry udp-port 5999 s\nentry udp-port 0x176F s\nstate s\n", {}, "protocol/p.txt:7: entry udp-port 5999 is given twice"},
        {"entry to no state", field("T MAC 124 0 1 hex") + "entry udp-port 5999 nowhere\n", {}, "protocol/p.txt:6: state 'nowhere' is not defined"},
        {"state twice", field("T MAC 124 0 1 hex") + "state s\nstate s\n", {}, "protocol/p.txt:7: state 's' is already defined at protocol/p.txt:6"},
        {"state named stop", field("T MAC 124 0 1 hex") + "state stop\n", {}, "protocol/p.txt:6: a state line is"},
        {"state of an undefined template", field("T MAC 124 0 1 hex") + "state s template=2\n", {}, "protocol/p.txt:6: state 's': template 2 is not defined"},
        {"state of an undefined graph template", "template 433\nfield T MAC 124 0 1 hex\ntemplate 600\nstate s template=600\n", {}, "protocol/p.txt:7: state 's': template 600 is not defined"},
        {"state of template 1024", field("T MAC 124 0 1 hex") + "state s template=1024\n", {}, "protocol/p.txt:6: state 's': template=1024 is not a number from 0 to 1023"},
        // The graph has a store of its own: 31 full templates (205530 bytes) and the slots of
        // templates 433 to 530 (392) do not fit.
        {"graph templates beyond their store", repeated(31, [](int t) {
             // Templates 500 to 530, each filled to 255 fields: 205530 bytes is 6630 per template,
             // 26 per field, and the 98 slots of 433 to 530 at 4 bytes each add 392, giving the
             // 205922 in the message.
             return "template " + std::to_string(500 + t) + "\n" + repeated(255, [](int) { return std::string("field F MAC 124 0 1 hex\n"); });
         }), {}, "protocol: the parse graph takes 205922 bytes once loaded, above the 200000 bytes"},
        {"state with a bad select", field("T MAC 124 0 1 hex") + "state s select=0:3\n", {}, "protocol/p.txt:6: state 's': select=0:3 is not AT:WIDTH"},
        {"kept template without an ID", field("T MAC 124 0 1 hex") + "state s keep-template\n", {}, "protocol/p.txt:6: state 's': keep-template and recall take the template ID from select="},
        {"recall by a fixed template", field("T MAC 124 0 1 hex") + "state s template=1 select=0:2 recall\n", {}, "protocol/p.txt:6: state 's': recall needs template=N of prototypes, a graph template (433-1023)"},
        {"constant selector out of range", field("T MAC 124 0 1 hex") + "state s select=const:0x100000000\n", {}, "protocol/p.txt:6: state 's': select=const:0x100000000 is not const:N"},
        {"state with a bad expression", field("T MAC 124 0 1 hex") + "state s advance=1:1*x\n", {}, "protocol/p.txt:6: state 's': advance=1:1*x is not a number, rest, AT:WIDTH"},
        {"expression five bytes wide", field("T MAC 124 0 1 hex") + "state s advance=0:5\n", {}, "protocol/p.txt:6: state 's': advance=0:5 is not a number, rest, AT:WIDTH"},
        {"expression mask past 16 bits", field("T MAC 124 0 1 hex") + "state s advance=0:4&0x10000\n", {}, "protocol/p.txt:6: state 's': advance=0:4&0x10000 is not"},
        {"unknown measure", field("T MAC 124 0 1 hex") + "state s advance=label:0\n", {}, "protocol/p.txt:6: state 's': advance=label:0 is not"},
        {"wildcard without a guard", field("T MAC 124 0 1 hex") + "entry tcp-port any s\nstate s select=0:1\n", {}, "protocol/p.txt:6: the state of a wildcard entry ('s') must read a selector from the frame and have on lines"},
        {"wildcard twice", field("T MAC 124 0 1 hex") + "entry udp-port any s\nentry udp-port any s\nstate s select=0:1\non 1 s\n", {}, "protocol/p.txt:7: entry udp-port any is given twice"},
        {"state with an unknown key", field("T MAC 124 0 1 hex") + "state s colour=red\n", {}, "protocol/p.txt:6: state 's': unknown key 'colour'"},
        {"state going nowhere", field("T MAC 124 0 1 hex") + "state s next=t\n", {}, "protocol/p.txt:6: state 't' is not defined"},
        {"on without a state", field("T MAC 124 0 1 hex") + "on 1 s\nstate s select=0:1\n", {}, "protocol/p.txt:6: an on line needs a state line above it"},
        {"on without a select", field("T MAC 124 0 1 hex") + "state s\non 1 s\n", {}, "protocol/p.txt:7: state 's' has no select="},
        {"on value wider than the select", field("T MAC 124 0 1 hex") + "state s select=0:1>>4\non 16 s\n", {}, "protocol/p.txt:7: value '16' is outside 0 to 15"},
        {"on value twice", field("T MAC 124 0 1 hex") + "state s select=0:1\non 1 s\non 0x01 s\n", {}, "protocol/p.txt:8: state 's' has value 1 twice"},

        // A table of numbers takes keys as people write them, or refuses the ambiguity.
        {"port that reads two ways", "", {{"names/t.txt", "table 5 udp-ports\n53 domain\n5999 made-up\n"}}, "names/t.txt:3: key '5999' of a table of numbers reads as the number 5999 and as the hex bytes 59 99"},
        {"decimal key too big", "", {{"names/t.txt", "table 5 udp-ports keys=decimal\n65536 big\n"}}, "names/t.txt:2: key '65536' is not a number from 0 to 65535"},
        {"decimal key with a leading zero", "", {{"names/t.txt", "table 3 ip-protocols keys=decimal\n06 tcp\n"}}, "names/t.txt:2: key '06' is not a number from 0 to 255"},
        {"keys=decimal without a key length", "", {{"names/t.txt", "table 30 t keys=decimal\n"}}, "names/t.txt:1: keys=decimal needs keylength=N"},
        {"table 142", "", {{"names/t.txt", "table 142 extra keylength=1\n01 one\n"}}, "names/t.txt:1: table number '142' is not a number from 0 to 141"},
        {"table line missing", "", {{"names/t.txt", "# ports\n0050 http\n"}}, "names/t.txt:2: the file must begin with: table NUMBER NAME"},
        {"empty names file", "", {{"names/t.txt", "# nothing yet\n"}}, "names/t.txt: holds no table line"},
        {"fixed number under another name", "", {{"names/t.txt", "table 2 types2 keylength=2\n"}}, "names/t.txt:1: table 2 is named 'ethertypes'"},
        {"table number twice", "", {{"names/t.txt", "table 2 ethertypes\n0806 ARP\n"}}, "names/t.txt:1: table 2 is already defined at names/ethertypes.txt:1"},
        {"free table number twice", "", {{"names/a.txt", "table 20 a keylength=1\n"}, {"names/b.txt", "table 20 b keylength=1\n"}}, "names/b.txt:1: table 20 is already defined at names/a.txt:1"},
        {"table name twice", "", {{"names/a.txt", "table 20 ports keylength=1\n"}, {"names/b.txt", "table 21 ports keylength=1\n"}}, "names/b.txt:1: table name 'ports' is already used at names/a.txt:1"},
        {"fixed name on another number", "", {{"names/t.txt", "table 30 stations keylength=6\n"}}, "names/t.txt:1: table 'stations' is number 0"},
        {"fixed key length", "", {{"names/t.txt", "table 4 tcp-ports keylength=1\n"}}, "names/t.txt:1: the keys of table 4 have 2 bytes"},
        {"keyword as table name", "", {{"names/t.txt", "table 30 hex keylength=1\n"}}, "names/t.txt:1: table name 'hex' must begin with a letter"},
        {"key of the wrong length", "", {{"names/t.txt", "table 30 t keylength=2\n0050 http\n50 short\n"}}, "names/t.txt:3: key '50' has 1 bytes; the keys of table 30 have 2"},
        {"key listed twice", "", {{"names/t.txt", "table 0 stations\n08:00:20:09:4e:d2 a\n08-00-20-09-4E-D2 b\n"}}, "names/t.txt:3: key 080020094ED2 is already listed on line 2"},
        {"key not hex", "", {{"names/t.txt", "table 3 ip-protocols\n0g tcp\n"}}, "names/t.txt:2: key '0g' is not hex bytes"},
        {"key with an odd digit count", "", {{"names/t.txt", "table 9 llc-saps\n006 tcp\n"}}, "names/t.txt:2: key '006' is not hex bytes"},
        {"key without a name", "", {{"names/t.txt", "table 9 llc-saps\n06   # tcp\n"}}, "names/t.txt:2: key 06 has no name"},
        {"two tables in a file", "", {{"names/t.txt", "table 3 ip-protocols\n6 tcp\ntable 6 icmp-types\n"}}, "names/t.txt:3: a file holds one table"},
        {"empty table without key length", "", {{"names/t.txt", "table 30 later\n"}}, "names/t.txt:1: an empty table needs keylength=N"},
        {"table above 65535 bytes", "", {{"names/t.txt", "table 30 big keylength=2\n" + repeated(5100, [](int i) {
             // Keys 0000 to 13EB as four hex digits with names n0 to n5099: 5101 nodes of 13 bytes
             // (66313) and 29490 bytes of names give 95803, so the message's byte count begins
             // with 9.
             char line[32];
             std::snprintf(line, sizeof line, "%04X n%d\n", i, i);
             return std::string(line);
         })}}, "names/t.txt:1: table 30 takes 9"},
        {"tables above 100000 bytes", "", {{"names/a.txt", "table 30 a keylength=2\n" + repeated(3000, [](int i) {
             // Two tables of 3000 keys, each 3001 nodes of 13 bytes (39013) plus 16890 bytes of
             // names, 55903 bytes: each stays under 65535 alone, but the pair passes 100000, so
             // the total begins with 1.
             char line[32];
             std::snprintf(line, sizeof line, "%04X n%d\n", i, i);
             return std::string(line);
         })}, {"names/b.txt", "table 31 b keylength=2\n" + repeated(3000, [](int i) {
             char line[32];
             std::snprintf(line, sizeof line, "%04X m%d\n", i, i);
             return std::string(line);
         })}}, "names: the tables take 1"},
        // Extension tables: a numbering of their own, named only by the graph's templates.
        {"unknown extension table by number", "template 433\nfield Type MAC 124 12 2 hex names=extension:7\n", {},
         "protocol/p.txt:5: field 'Type': extension table '7' is not among the name table sources"},
        {"extension table in a fixed template", field("Type MAC 124 12 2 hex names=more"),
         {{"names/x.txt", "extension-table 0 more keylength=2\n0801 more\n"}},
         "protocol/p.txt:5: template 1 is a fixed one: only templates 433 and up may name an extension table"},
        {"extension table 256", "", {{"names/x.txt", "extension-table 256 more keylength=1\n"}},
         "names/x.txt:1: table number '256' is not a number from 0 to 255"},
        {"extension number twice", "", {{"names/a.txt", "extension-table 3 a keylength=1\n"}, {"names/b.txt", "extension-table 3 b keylength=1\n"}},
         "names/b.txt:1: extension table 3 is already defined at names/a.txt:1"},
        {"extension name of a directory table", "", {{"names/x.txt", "extension-table 3 ethertypes keylength=2\n"}},
         "names/x.txt:1: table 'ethertypes' is number 2"},
        {"continuing an unknown table", "", {{"names/x.txt", "extension-table 3 more continues=colours\n0801 x\n"}},
         "names/x.txt:1: continues=colours: no table (0-141) of that name is among the sources"},
        {"continuing with other keys", "", {{"names/x.txt", "extension-table 3 more keylength=1 continues=ethertypes\n"}},
         "names/x.txt:1: the keys of table 2 have 2 bytes"},
        {"extension key of the wrong length", "", {{"names/x.txt", "extension-table 3 more continues=ethertypes\n08 x\n"}},
         "names/x.txt:2: key '08' has 1 bytes; the keys of extension table 3 have 2"},
        {"extension tables above their store", "", [] {
             // Fourteen extension tables of 4000 keys, all named n: equal names are stored once,
             // so each takes 4001 nodes of 13 bytes plus 2, 52015 bytes, and the 14 of them
             // 728210, the figure the message begins with.
             std::vector<data::SourceFile> files;
             for (int t = 0; t < 14; ++t)
                 files.push_back({"names/x" + std::to_string(t) + ".txt",
                                  "extension-table " + std::to_string(t) + " x" + std::to_string(t) + " keylength=2\n" +
                                      repeated(4000, [](int i) {
                                          char line[32];
                                          std::snprintf(line, sizeof line, "%04X n\n", i);
                                          return std::string(line);
                                      })});
             return files;
         }(), "names: the extension tables take 728"},
    };
}

TEST(CompilerRejections, NameTheFileTheLineAndWhatIsWrong) {
    for (const auto& c : rejections()) {
        std::vector<data::SourceFile> names{kEthertypes};
        // kEthertypes goes first, so a case's own file that reuses table number 2 is reported
        // against names/ethertypes.txt:1.
        names.insert(names.end(), c.names.begin(), c.names.end());
        data::DataImages images;
        data::Diagnostics errors;
        // Each case sees protocol/p.txt as kLayers plus its own text; the compilation must fail
        // whatever else the case holds.
        EXPECT_FALSE(data::compileSources({{"protocol/p.txt", kLayers + c.protocol}}, names, images, errors)) << c.what;
        // ASSERT returns from the whole test, so a case that yields no message stops every case
        // after it.
        ASSERT_FALSE(errors.empty()) << c.what;
        // Only the first message counts; later messages from the same source are not checked here.
        EXPECT_EQ(data::describe(errors.front()).substr(0, c.expected.size()), c.expected) << c.what;
    }
}

// The graph's store holds so many entry and on lines: the line past them is named, in the
// file it lies in (not the graph's first file, without a line), once.
TEST(CompilerRejections, GraphLimitsNameTheLinePastThem) {
    // Seven lines: the layers, a template, state s and its first on line.
    const std::string first = kLayers + "template 1\nfield T MAC 124 0 1 hex\nstate s select=0:2\non 0 stop\n";
    // Lines before+from+after through before+(to - 1)+after, one per number.
    auto lines = [](int from, int to, const std::string& before, const std::string& after) {
        return repeated(to - from, [&](int i) { return before + std::to_string(from + i) + after; });
    };
    // base becomes protocol/01-base.txt and links protocol/09-capture-links.txt; expected is the
    // whole message, not a prefix.
    struct Case {
        const char* what;
        std::string base, links;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // 1000 entry lines, then 27 more: the 1025th is the 25th of the second file.
        {"entry", first + lines(1, 1001, "entry udp-port ", " s\n"), lines(1001, 1028, "entry udp-port ", " s\n"),
         "protocol/09-capture-links.txt:25: the graph has more than 1024 entry lines: this one is past them"},
        // 8001 on lines, then a state and 200 more: the 8193rd is on line 193.
        {"on", first + lines(1, 8001, "on ", " s\n"), "state t select=0:2\n" + lines(0, 200, "on ", " t\n"),
         "protocol/09-capture-links.txt:193: the graph has more than 8192 on lines: this one is past them"},
    };
    // Both files go in with no name sources; the count must be one, so the lines after the first
    // one past a limit add no further message.
    for (const auto& c : cases) {
        data::DataImages images;
        data::Diagnostics errors;
        EXPECT_FALSE(data::compileSources({{"protocol/01-base.txt", c.base}, {"protocol/09-capture-links.txt", c.links}}, {},
                                          images, errors)) << c.what;
        // The message is printed only when there is one, so a wrong count never reads from an
        // empty list.
        ASSERT_EQ(errors.size(), 1u) << c.what << ": " << (errors.empty() ? "" : data::describe(errors.front()));
        EXPECT_EQ(data::describe(errors.front()), c.expected);
    }
}

// One bad line can hold millions of bad tokens: a file shows its first ten messages and
// then how many more it had, and every file has its own ten.
TEST(CompilerRejections, AFileShowsTenMessagesThenHowManyMore) {
    std::string manyBadKeys = "state s";
    // Each key has its own number, so each one is a separate unknown-key message rather than a
    // given-twice one.
    for (int i = 0; i < 100000; ++i) manyBadKeys += " k" + std::to_string(i) + "=1";
    data::DataImages images;
    data::Diagnostics errors;
    EXPECT_FALSE(data::compileSources({{"protocol/a.txt", kLayers + "template 1\nfield T MAC 124 0 1 hex\n" + manyBadKeys + "\n"},
                                       {"protocol/b.txt", "templat 1\ntemplat 2\n"}},
                                      {}, images, errors));
    // 100000 messages from file a and 2 from file b.
    EXPECT_EQ(errors.size(), 100002u);  // every message counts, shown or not
    const std::vector<std::string> shown = errors.describeAll();
    // Ten from a, both of b and one summary line: 13 described lines.
    ASSERT_EQ(shown.size(), 13u);
    std::vector<std::string> ofA, ofB;
    // The summary line is left out and the rest are split by their file prefix.
    for (const auto& line : std::vector<std::string>(shown.begin(), shown.end() - 1))
        (line.starts_with("protocol/a.txt") ? ofA : ofB).push_back(line);
    ASSERT_EQ(ofA.size(), 10u);
    // The ten shown for a are its first ten, in the order of the keys on the line: k0 to k9.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ofA[i], "protocol/a.txt:6: state 's': unknown key 'k" + std::to_string(i) + "'");
    ASSERT_EQ(ofB.size(), 2u);
    // rfind at position 0 tests for a prefix, so b's messages may carry more text after the
    // directive.
    EXPECT_EQ(ofB[0].rfind("protocol/b.txt:1: unknown directive 'templat'", 0), 0u) << ofB[0];
    EXPECT_EQ(ofB[1].rfind("protocol/b.txt:2: unknown directive 'templat'", 0), 0u) << ofB[1];
    // 100000 messages minus the 10 shown leaves 99990; b, with only two, gets no summary line.
    EXPECT_EQ(shown.back(), "protocol/a.txt: 99990 more errors not shown");
}

TEST(CompilerRejections, ReportEveryBadLineNotJustTheFirst) {
    data::DataImages images;
    data::Diagnostics errors;
    EXPECT_FALSE(data::compileSources({{"p.txt", "template 1024\ntemplate 1\nfield A 0 1 0 1 hex\nfield B x 1 0 1 hex\n"}},
                                      {}, images, errors));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1].line, 3);
    EXPECT_EQ(errors[2].line, 4);
}

}  // namespace
}  // namespace netsift::testing
