// netsift-data: compiles the readable data sources into PROTOCOL.PTC and SYSTEM.BIN,
// and prints either file as readable sources.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>

#include "data_compiler.h"

namespace {

// Exit codes: 0 on success, kRejected when the sources or the file are refused or the output
// fails, and kUsage for a command line that matches neither form.
constexpr int kRejected = 1;
constexpr int kUsage = 2;

int usage() {
    std::cerr << "usage: netsift-data build SRC_DIR OUT_DIR   compile SRC_DIR/protocol/*.txt and SRC_DIR/names/*.txt\n"
                 "                                            into OUT_DIR/PROTOCOL.PTC and OUT_DIR/SYSTEM.BIN\n"
                 "       netsift-data dump FILE               print PROTOCOL.PTC or SYSTEM.BIN as sources\n";
    return kUsage;
}

int build(const char* sourceDir, const char* outputDir) {
    netsift::data::Diagnostics errors;
    if (netsift::data::buildDataFiles(sourceDir, outputDir, errors)) return 0;
    for (const auto& line : errors.describeAll()) std::cerr << line << "\n";
    return kRejected;
}

int dump(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be opened\n";
        return kRejected;
    }
    // The whole file is read as raw bytes; istreambuf_iterator does not skip whitespace, so binary
    // content arrives byte for byte.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string source, error;
    if (!netsift::data::dumpDataFile(bytes, source, error)) {
        std::cerr << path << ": " << error << "\n";
        return kRejected;
    }
    std::cout << source;
    std::cout.flush();
    // Flushing first makes a failed write to standard output, such as a closed pipe, show in the
    // stream state, so it is reported as a rejection.
    return std::cout ? 0 : kRejected;
}

}  // namespace

int main(int argc, char** argv) {
    // With no command the empty view matches neither command, and a known command with the wrong
    // count of arguments also falls through to usage.
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "build" && argc == 4) return build(argv[2], argv[3]);
    if (command == "dump" && argc == 3) return dump(argv[2]);
    return usage();
}
