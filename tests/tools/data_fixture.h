// Data-file fixtures for the loader and compiler tests: sources compiled through
// netsift-data's own code, byte surgery on the images, and a temporary current
// directory (the loaders open their files by bare name).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data_compiler.h"

namespace netsift::testing {

using Bytes = std::vector<uint8_t>;

// Compiles the sources; a rejected source fails the calling test.
data::DataImages compileFixture(const std::vector<data::SourceFile>& protocolSources,
                                const std::vector<data::SourceFile>& nameSources = {});

// A fresh folder that is the current directory for the life of the object.
class TemporaryWorkDir {
public:
    TemporaryWorkDir();
    ~TemporaryWorkDir();
    TemporaryWorkDir(const TemporaryWorkDir&) = delete;
    TemporaryWorkDir& operator=(const TemporaryWorkDir&) = delete;
    void write(const std::string& name, const Bytes& bytes) const;
    void remove(const std::string& name) const;
    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path previous;
    std::filesystem::path folder;
};

uint16_t wordAt(const Bytes& bytes, std::size_t offset);
void setWord(Bytes& bytes, std::size_t offset, uint16_t word);

// Where the items of a PROTOCOL.PTC image begin.
struct ProtocolLayout {
    std::array<std::size_t, 3> block{};  // the three string blocks
    std::size_t templateCount = 0;
    std::array<std::size_t, 433> templateAt{};
    std::size_t end = 0;
};
ProtocolLayout protocolLayout(const Bytes& file);

// A template's (or a string block's) data, unscrambled.
Bytes templateData(const Bytes& file, unsigned templateNumber);
// Gives template templateNumber a new record count and new plain data, scrambled with
// its own length.
void replaceTemplate(Bytes& file, unsigned templateNumber, uint8_t recordCount, Bytes plain);
// Gives string block k (0-2) a new string count and new plain data.
void replaceStringBlock(Bytes& file, unsigned block, uint16_t count, Bytes plain);

// A name table file made of the compiler's header and the given raw records; each
// record's data is scrambled with its length on the way in.
struct RawTable {
    uint16_t number;
    Bytes plain;
};
Bytes nameFileWith(uint8_t tableCount, const std::vector<RawTable>& tables);

}  // namespace netsift::testing
