// The two commands of netsift-data: compiling the sources into PROTOCOL.PTC and
// SYSTEM.BIN, and printing a data file as readable sources.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data_images.h"
#include "source_text.h"

namespace netsift::data {

struct DataImages {
    Bytes protocolFile;  // PROTOCOL.PTC
    Bytes nameFile;      // SYSTEM.BIN
};

// Compiles sources given as text. protocolPlace and namePlace name the source folders
// in messages about the sources as a whole. Returns false (and fills errors) when any
// source is rejected.
bool compileSources(const std::vector<SourceFile>& protocolSources, const std::vector<SourceFile>& nameSources,
                    DataImages& images, Diagnostics& errors, const std::string& protocolPlace = "protocol",
                    const std::string& namePlace = "names");

// Reads SRC_DIR/protocol/*.txt and SRC_DIR/names/*.txt in sorted order, compiles them
// and writes OUT_DIR/PROTOCOL.PTC and OUT_DIR/SYSTEM.BIN. Nothing is written when a
// source is rejected.
bool buildDataFiles(const std::filesystem::path& sourceDir, const std::filesystem::path& outputDir,
                    Diagnostics& errors);

// The file as readable sources. A SYSTEM.BIN dump holds one table after another, each
// starting with its table line (one file per table when built again).
bool dumpDataFile(std::span<const uint8_t> file, std::string& source, std::string& error);

}  // namespace netsift::data
