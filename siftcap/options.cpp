/*
 * Turns argv into an Options value for siftcap. parseOptions drives getopt_long with one
 * short-option string and a long-option table, converts each value with a small parser that
 * returns nullopt on bad text, and stops at the first fault with a message from badValue. After
 * the loop it sets values that depend on several options, such as the summary line width, and
 * checks that the inputs fit one of the usage forms. printUsage holds the help text.
 */
#include "siftcap/options.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "netsift/netsift.h"

namespace siftcap {

namespace {

// Codes for options with only a long form start at 256, above every value a single-byte short
// option character can take, so getopt_long's return never mixes them up with letters.
enum LongOnly : int {
    kOptSkip = 256,
    kOptDetail,
    kOptTitles,
    kOptSeparators,
    kOptPayload,
    kOptWidth,
    kOptMaxLines,
    kOptJson,
    kOptDataDir,
    kOptVersion,
};


// Table for getopt_long: each entry has a null flag pointer, so getopt_long returns its last
// field, a letter or a LongOnly code; the all-null entry ends the table.
constexpr option kLongOptions[] = {
    {"read", required_argument, nullptr, 'r'},
    {"interface", required_argument, nullptr, 'i'},
    {"no-promiscuous", no_argument, nullptr, 'p'},
    {"buffer-size", required_argument, nullptr, 'B'},
    {"list-interfaces", no_argument, nullptr, 'D'},
    {"filter", required_argument, nullptr, 'f'},
    {"count", required_argument, nullptr, 'c'},
    {"jobs", required_argument, nullptr, 'j'},
    {"skip", required_argument, nullptr, kOptSkip},
    {"mode", required_argument, nullptr, 'm'},
    {"summary", no_argument, nullptr, 's'},
    {"detail", required_argument, nullptr, kOptDetail},
    {"titles", required_argument, nullptr, kOptTitles},
    {"separators", required_argument, nullptr, kOptSeparators},
    {"payload", required_argument, nullptr, kOptPayload},
    {"width", required_argument, nullptr, kOptWidth},
    {"max-lines", required_argument, nullptr, kOptMaxLines},
    {"json", no_argument, nullptr, kOptJson},
    {"data-dir", required_argument, nullptr, kOptDataDir},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

// Parses a decimal whole number within low..high inclusive. The first character must be a digit
// because strtoull would otherwise accept leading spaces, a plus sign, or a minus sign that wraps
// to a huge value. The view is copied so strtoull sees a terminated string. Fails on overflow
// (errno set), on any trailing character, as in "12k" where end stops at 'k', and outside the
// range: parseCount("0", 1, 255) fails, parseCount("7", 1, 255) gives 7.
std::optional<uint64_t> parseCount(std::string_view text, uint64_t low, uint64_t high) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(copy.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

// Case-sensitive: "ON" or "true" give nullopt, which the caller reports as a bad value.
std::optional<bool> parseSwitch(std::string_view text) {
    if (text == "on" || text == "yes" || text == "1") return true;
    if (text == "off" || text == "no" || text == "0") return false;
    return std::nullopt;
}

// Maps a --mode word to the library's mode number; any other word, including one in another case,
// gives nullopt.
std::optional<uint8_t> parseMode(std::string_view text) {
    if (text == "decode") return NETSIFT_MODE_DECODE;
    if (text == "hex") return NETSIFT_MODE_HEX;
    if (text == "chars") return NETSIFT_MODE_CHARS;
    if (text == "summary") return NETSIFT_MODE_SUMMARY;
    return std::nullopt;
}

// Accepts the level as its number or its name; 3 or any other number is rejected.
std::optional<uint8_t> parseDetail(std::string_view text) {
    if (text == "1" || text == "summary") return NETSIFT_DETAIL_SUMMARY;
    if (text == "2" || text == "normal") return NETSIFT_DETAIL_NORMAL;
    if (text == "4" || text == "full") return NETSIFT_DETAIL_FULL;
    return std::nullopt;
}

// Builds the error text; badValue("--width", "0", "a number from 1 to 255") gives: --width: bad
// value "0" (expected a number from 1 to 255).
std::string badValue(std::string_view option, std::string_view value, std::string_view expected) {
    return std::string(option) + ": bad value \"" + std::string(value) + "\" (expected " + std::string(expected) + ")";
}

}  // namespace

// Writes each option into options as it comes, so a later option overwrites an earlier one ("-s
// --mode hex" ends in hex mode), while -r and bare names both add to inputs. Returns at the first
// bad option or value with its message, and at the end checks that exactly one of capture files or
// an interface is given.
std::optional<std::string> parseOptions(int argc, char** argv, Options& options) {
    opterr = 0;  // messages are ours
    // Rescans from the first argument, so a repeated call starts over instead of where the last
    // one stopped.
    optind = 1;
    int code;
    bool widthGiven = false;
    // The leading ':' makes a missing value come back as ':' instead of '?', so the two faults get
    // different messages below.
    while ((code = getopt_long(argc, argv, ":r:i:pB:Df:c:j:m:sxAVh", kLongOptions, nullptr)) != -1) {
        // optarg is null for options without a value; value is then empty and those cases do not
        // read it.
        const std::string_view value = optarg ? optarg : "";
        switch (code) {
            case 'r': options.inputs.emplace_back(value); break;
            case 'i': options.interface = value; break;
            case 'p': options.promiscuous = false; break;
            case 'B':
                // libpcap takes the size in bytes as an int.
                if (auto n = parseCount(value, 1, INT_MAX / 1024)) options.bufferSizeKiB = static_cast<uint32_t>(*n);
                else return badValue("--buffer-size", value, "a number of KiB from 1 to 2097151");
                break;
            case 'D': options.listInterfaces = true; break;
            case 'f': options.filter = std::string(value); break;
            case 'c':
                // With UINT64_MAX as the top, only zero, overflow and bad text fail.
                if (auto n = parseCount(value, 1, UINT64_MAX)) options.count = *n;
                else return badValue("--count", value, "a number of 1 or more");
                break;
            case 'j':
                // The explicit count obeys the same cap, kMaxJobs, that main uses for the default.
                if (auto n = parseCount(value, 1, kMaxJobs)) options.jobs = static_cast<unsigned>(*n);
                else return badValue("--jobs", value, "a number of threads from 1 to " + std::to_string(kMaxJobs));
                break;
            case kOptSkip:
                if (auto n = parseCount(value, 0, UINT64_MAX)) options.skip = *n;
                else return badValue("--skip", value, "a number of 0 or more");
                break;
            case 'm':
                if (auto mode = parseMode(value)) options.request.mode = *mode;
                else return badValue("--mode", value, "decode, hex, chars or summary");
                break;
            // -s, -x and -A overwrite the mode just as --mode does; whichever comes last wins.
            case 's': options.request.mode = NETSIFT_MODE_SUMMARY; break;
            case 'x': options.request.mode = NETSIFT_MODE_HEX; break;
            case 'A': options.request.mode = NETSIFT_MODE_CHARS; break;
            case kOptDetail:
                if (auto level = parseDetail(value)) options.request.detailLevel = *level;
                else return badValue("--detail", value, "1, 2, 4, summary, normal or full");
                break;
            case 'V': options.request.detailLevel = NETSIFT_DETAIL_FULL; break;
            case kOptTitles:
            case kOptSeparators:
            // The three on/off switches share one path: the name for the message and the field to
            // set are both chosen from the same code.
            case kOptPayload: {
                auto on = parseSwitch(value);
                const char* name = code == kOptTitles ? "--titles" : code == kOptSeparators ? "--separators" : "--payload";
                if (!on) return badValue(name, value, "on or off");
                (code == kOptTitles ? options.request.showTitles
                 : code == kOptSeparators ? options.request.showSeparators
                                          : options.request.showPayload) = *on;
                break;
            }
            case kOptWidth:
                if (auto n = parseCount(value, 1, 255)) options.request.lineWidth = static_cast<uint8_t>(*n);
                else return badValue("--width", value, "a number from 1 to 255");
                // Set only after a good value; the summary width after the loop depends on it.
                widthGiven = true;
                break;
            case kOptMaxLines:
                // kMaxLineLimit is 255, so the value always fits the uint8_t.
                if (auto n = parseCount(value, 1, kMaxLineLimit)) options.request.lineLimit = static_cast<uint8_t>(*n);
                else return badValue("--max-lines", value, "a number from 1 to 255");
                break;
            case kOptJson: options.json = true; break;
            case kOptDataDir:
                // Refused because an empty dataDir is also what options holds when --data-dir is
                // not given.
                if (value.empty()) return std::string("--data-dir: the folder name is empty");
                options.dataDir = value;
                break;
            case 'h': options.help = true; break;
            case kOptVersion: options.version = true; break;
            // A missing value lands here; optind has already moved past the option, so argv[optind
            // - 1] is the argument that held it.
            case ':': return std::string(argv[optind - 1]) + ": needs a value";
            default: {
                // An unknown short option leaves its character in optopt; when optopt is 0, which
                // covers unknown long options, the whole argument is quoted instead.
                if (optopt != 0) return std::string("unknown option -") + static_cast<char>(optopt);
                return std::string("unknown option ") + argv[optind - 1];
            }
        }
    }
    // Every argument getopt_long left after the options is a capture file, appended after those
    // given with -r.
    for (int i = optind; i < argc; ++i) options.inputs.emplace_back(argv[i]);
    // Done after the loop so the order of -s and --width does not matter: summary mode gets 255
    // unless a width was given, and "-s --width 80" keeps 80.
    if (options.request.mode == NETSIFT_MODE_SUMMARY && !widthGiven) options.request.lineWidth = kSummaryLineWidth;

    // -h, --version and -D need no input, so the input checks below are skipped for them.
    if (options.help || options.version || options.listInterfaces) return std::nullopt;
    if (!options.interface.empty() && !options.inputs.empty())
        return std::string("give either capture files or -i INTERFACE, not both");
    if (options.interface.empty() && options.inputs.empty())
        return std::string("no capture file given (use - for standard input, or -i INTERFACE)");
    return std::nullopt;
}

// Writes the whole help text with one fputs; main checks the flush of stdout for the exit code.
void printUsage(std::FILE* out) {
    std::fputs(
        "Usage: siftcap [options] FILE...\n"
        "       siftcap [options] -i INTERFACE\n"
        "       siftcap -D\n"
        "Decodes the frames of pcap and pcapng captures, or of a live interface, into\n"
        "readable lines with the NetSift library: Ethernet, Linux cooked (v1 and v2),\n"
        "BSD and OpenBSD loopback and raw IP frames field by field; frames of other link\n"
        "types as a note and their hex dump (the dumps serve every link type).\n"
        "\n"
        "Input:\n"
        "  FILE                     a pcap or pcapng capture file; - reads standard input\n"
        "  -r, --read FILE          the same as naming FILE (may be given more than once)\n"
        "  -i, --interface IFACE    capture live on IFACE until --count frames are shown or\n"
        "                           until interrupted (needs capture rights, usually root)\n"
        "  -p, --no-promiscuous     do not put the interface into promiscuous mode\n"
        "  -B, --buffer-size N      live capture: the kernel's capture buffer in KiB (default:\n"
        "                           16384 when standard output is not a terminal, else\n"
        "                           libpcap's own); on exit siftcap tells how many frames\n"
        "                           were captured and how many the kernel dropped\n"
        "  -D, --list-interfaces    list the interfaces siftcap can capture on, then stop\n"
        "  -f, --filter EXPR        BPF filter expression, as tcpdump takes it (for example\n"
        "                           \"tcp port 25\"); it applies to files and live capture\n"
        "\n"
        "Which frames:\n"
        "  -c, --count N            show at most N frames in all, then stop\n"
        "      --skip N             leave out the first N frames that pass the filter\n"
        "                           (frame numbers still count every frame of a file)\n"
        "\n"
        "What the library is asked for (one request per frame):\n"
        "  -m, --mode MODE          decode: field by field (default);\n"
        "                           hex: 16 bytes a line in hexadecimal;\n"
        "                           chars: 48 bytes a line as characters;\n"
        "                           summary: one line for the whole frame\n"
        "  -s, --summary            the same as --mode summary\n"
        "  -x                       the same as --mode hex\n"
        "  -A                       the same as --mode chars\n"
        "      --detail LEVEL       1 or summary: the main fields only;\n"
        "                           2 or normal: the usual fields (default);\n"
        "                           4 or full: every field\n"
        "  -V                       the same as --detail full\n"
        "      --titles on|off      a banner of asterisks around each layer title (default on)\n"
        "      --separators on|off  a blank line before each layer, and the separator fields\n"
        "                           (default on); while titles are on each layer keeps\n"
        "                           its blank line, as either switch brings it\n"
        "      --payload on|off     the data behind the headers (default on)\n"
        "      --width N            most characters in one line, 1 to 255 (default 60, the\n"
        "                           longest line of the shipped data files; the\n"
        "                           \" <*there is more*>\" marker needs 53; 255 for\n"
        "                           --summary)\n"
        "      --max-lines N        most lines for one frame, 1 to 255 (default 255)\n"
        "\n"
        "Output:\n"
        "  (default)                per frame a header line (number from 1 in its file,\n"
        "                           capture time in UTC, captured length, original length\n"
        "                           when cut), then the library's lines; with --summary\n"
        "                           one line per frame: number, time, summary\n"
        "      --json               JSON Lines: one object per frame, nothing else on\n"
        "                           standard output; field lines also carry the field's\n"
        "                           name and value apart, and with --summary the\n"
        "                           summary as \"summary\" (see docs/siftcap.md)\n"
        "\n"
        "Threads:\n"
        "  -j, --jobs N             decode capture files on N threads, 1 to 32 (default:\n"
        "                           one per core, at most 32); the output is the same,\n"
        "                           in capture order, and memory stays within about\n"
        "                           5 MiB per thread\n"
        "\n"
        "Data files:\n"
        "      --data-dir DIR       read PROTOCOL.PTC and SYSTEM.BIN from DIR only; without\n"
        "                           it siftcap looks in the installed data folder, then in\n"
        "                           the folder of its own program file\n"
        "\n"
        "  -h, --help               show this help\n"
        "      --version            show the version\n"
        "\n"
        "Exit codes:\n"
        "  0  every input read to its end      5  an input is not a capture file\n"
        "  2  bad command line or filter       6  an input is cut or corrupt in the middle\n"
        "  3  data files or library not found  7  live capture failed\n"
        "  4  an input cannot be opened        8  standard output cannot be written\n"
        "  9  nothing else went wrong, but frames of a link type the data files do not\n"
        "     describe were shown as a note and their hex dump\n"
        "When several inputs fail, siftcap goes on with the next and exits with the first code.\n",
        out);
}

}  // namespace siftcap
