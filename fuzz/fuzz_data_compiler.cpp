// The data compiler (what `netsift-data build` runs) over any sources: it must reject
// what it cannot compile, never crash. What it accepts must read back as sources that
// build the same bytes, load into the library, and decode the sample frames safely.
//
// Input: text cut into source files at lines "%%% protocol/NAME" and "%%% names/NAME";
// text before the first such line is a protocol source.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data_compiler.h"
#include "fuzz_support.h"
#include "api/process_state.h"

using namespace netsift::fuzz;
namespace data = netsift::data;

namespace {
std::string folder;

void splitSources(std::string_view text, std::vector<data::SourceFile>& protocol, std::vector<data::SourceFile>& names) {
    constexpr std::string_view kMark = "%%% ";
    std::vector<data::SourceFile>* into = &protocol;
    std::string path = "protocol/input.txt";
    std::string body;
    auto flush = [&] {
        if (!body.empty() || into != &protocol || path != "protocol/input.txt") into->push_back({path, body});
        body.clear();
    };
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        if (line.starts_with(kMark)) {
            flush();
            std::string_view name = line.substr(kMark.size());
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.remove_suffix(1);
            into = name.starts_with("names/") ? &names : &protocol;
            path = std::string(name);
        } else {
            body.append(line);
        }
    }
    flush();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceMessageBoxes();
    folder = scratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::vector<data::SourceFile> protocol, names;
    splitSources(std::string_view(reinterpret_cast<const char*>(bytes), size), protocol, names);

    data::DataImages images;
    data::Diagnostics errors;
    if (!data::compileSources(protocol, names, images, errors)) {
        if (errors.empty()) {
            std::fprintf(stderr, "fuzz check failed: sources rejected without a message\n");
            std::abort();
        }
        for (const data::Diagnostic& error : errors) (void)data::describe(error);
        return 0;
    }

    // The dumps of what the compiler made build the same bytes again.
    std::vector<data::SourceFile> dumpedProtocol, dumpedNames;
    for (const data::Bytes* image : {&images.protocolFile, &images.nameFile}) {
        std::string source, problem;
        if (!data::dumpDataFile(*image, source, problem)) {
            std::fprintf(stderr, "fuzz check failed: a compiled data file does not read back: %s\n", problem.c_str());
            std::abort();
        }
        if (image == &images.protocolFile) {
            dumpedProtocol.push_back({"protocol/dump.txt", source});
        } else {
            // One name source per table, cut where each table line begins; what comes
            // before the first is comment.
            std::size_t start = source.starts_with("table ") ? 0 : source.find("\ntable ");
            while (start != std::string::npos && start < source.size()) {
                if (source[start] == '\n') ++start;
                std::size_t next = source.find("\ntable ", start);
                const std::size_t end = next == std::string::npos ? source.size() : next + 1;
                dumpedNames.push_back({"names/dump" + std::to_string(dumpedNames.size()) + ".txt",
                                       source.substr(start, end - start)});
                start = next;
            }
        }
    }
    data::DataImages rebuilt;
    data::Diagnostics rebuildErrors;
    if (!data::compileSources(dumpedProtocol, dumpedNames, rebuilt, rebuildErrors)) {
        std::fprintf(stderr, "fuzz check failed: the dumps are rejected: %s\n",
                     data::describe(rebuildErrors.front()).c_str());
        std::abort();
    }
    if (rebuilt.protocolFile != images.protocolFile || rebuilt.nameFile != images.nameFile) {
        std::fprintf(stderr, "fuzz check failed: the dumps build other bytes (PROTOCOL.PTC %s, SYSTEM.BIN %s)\n",
                     rebuilt.protocolFile == images.protocolFile ? "same" : "differs",
                     rebuilt.nameFile == images.nameFile ? "same" : "differs");
        std::abort();
    }
    writeFile(folder + "/PROTOCOL.PTC", images.protocolFile);
    writeFile(folder + "/SYSTEM.BIN", images.nameFile);
    reloadDataFiles(folder);
    if (!netsift::processState().data.descriptionsLoaded) {
        std::fprintf(stderr, "fuzz check failed: the library refuses the PROTOCOL.PTC the compiler made\n");
        std::abort();
    }
    decodeSampleFrames();
    return 0;
}
