/*
 * Compiles source texts into images for tests, gives a test a throwaway current directory, and
 * edits compiled images in place. protocolLayout finds items by walking length fields from a fixed
 * offset, and each replace call recomputes it, because an earlier edit shifts every later byte.
 * Words are stored low byte first, and byte access goes through at(), so a truncated image throws
 * std::out_of_range.
 */
#include "data_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "files/protocol_file.h"

namespace netsift::testing {

namespace fs = std::filesystem;

data::DataImages compileFixture(const std::vector<data::SourceFile>& protocolSources,
                                const std::vector<data::SourceFile>& nameSources) {
    data::DataImages images;
    data::Diagnostics errors;
    // ADD_FAILURE is non-fatal, so the test goes on and gets back whatever images the failed
    // compile left.
    if (!data::compileSources(protocolSources, nameSources, images, errors))
        for (const auto& error : errors) ADD_FAILURE() << data::describe(error);
    return images;
}

TemporaryWorkDir::TemporaryWorkDir() : previous(fs::current_path()) {
    // Tests run side by side in separate processes: each takes a folder nobody has.
    std::random_device seed;
    std::mt19937_64 names(seed());
    do folder = fs::temp_directory_path() / ("netsift-data-" + std::to_string(names()));
    while (!fs::create_directory(folder));
    fs::current_path(folder);
}

TemporaryWorkDir::~TemporaryWorkDir() {
    std::error_code ignored;
    // The error_code overloads keep the destructor from throwing; leaving the folder before
    // removing it means it is no longer current when it goes.
    fs::current_path(previous, ignored);
    fs::remove_all(folder, ignored);
}

void TemporaryWorkDir::write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TemporaryWorkDir::remove(const std::string& name) const { fs::remove(folder / name); }

uint16_t wordAt(const Bytes& bytes, std::size_t offset) {
    // Low byte first: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

void setWord(Bytes& bytes, std::size_t offset, uint16_t word) {
    bytes.at(offset) = static_cast<uint8_t>(word);
    bytes.at(offset + 1) = static_cast<uint8_t>(word >> 8);
}

ProtocolLayout protocolLayout(const Bytes& file) {
    ProtocolLayout layout;
    // Each string block is a count word, a length word at +2 and its data, so a block at 111 with
    // length 10 puts the next one at 125.
    std::size_t at = 111;
    for (auto& block : layout.block) {
        block = at;
        at += 4 + wordAt(file, at + 2);
    }
    // This holds the offset of the two bytes between the last block and the first template, not a
    // count.
    layout.templateCount = at;
    at += 2;
    for (auto& templateAt : layout.templateAt) {
        templateAt = at;
        // Each template has a seven-byte head with the record count at +2 and the data length at
        // +3, followed by the data.
        at += 7 + wordAt(file, at + 3);
    }
    layout.end = at;
    return layout;
}

namespace {
Bytes unscrambled(const Bytes& file, std::size_t dataAt, uint16_t length) {
    Bytes data(file.begin() + static_cast<std::ptrdiff_t>(dataAt),
               file.begin() + static_cast<std::ptrdiff_t>(dataAt + length));
    scrambleWords(data.data(), length);
    return data;
}

void replaceData(Bytes& file, std::size_t dataAt, uint16_t oldLength, Bytes plain) {
    const auto length = static_cast<uint16_t>(plain.size());
    scrambleWords(plain.data(), length);
    const auto start = file.begin() + static_cast<std::ptrdiff_t>(dataAt);
    file.erase(start, start + oldLength);
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(dataAt), plain.begin(), plain.end());
}
}  // namespace

Bytes templateData(const Bytes& file, unsigned templateNumber) {
    const std::size_t at = protocolLayout(file).templateAt.at(templateNumber);
    return unscrambled(file, at + 7, wordAt(file, at + 3));
}

void replaceTemplate(Bytes& file, unsigned templateNumber, uint8_t recordCount, Bytes plain) {
    const std::size_t at = protocolLayout(file).templateAt.at(templateNumber);
    // Read before setWord overwrites the field, because replaceData needs the old length to erase
    // the right number of bytes.
    const uint16_t oldLength = wordAt(file, at + 3);
    file.at(at + 2) = recordCount;
    setWord(file, at + 3, static_cast<uint16_t>(plain.size()));
    replaceData(file, at + 7, oldLength, std::move(plain));
}

void replaceStringBlock(Bytes& file, unsigned block, uint16_t count, Bytes plain) {
    const std::size_t at = protocolLayout(file).block.at(block);
    const uint16_t oldLength = wordAt(file, at + 2);
    setWord(file, at, count);
    setWord(file, at + 2, static_cast<uint16_t>(plain.size()));
    replaceData(file, at + 4, oldLength, std::move(plain));
}

Bytes nameFileWith(uint8_t tableCount, const std::vector<RawTable>& tables) {
    Bytes file = compileFixture({}, {}).nameFile;
    // Keeps the first 92 bytes of the compiler's empty name file, padding with zeros if shorter,
    // and writes tableCount at byte 89 as given, so it may disagree with tables.size().
    file.resize(92);
    file[89] = tableCount;
    for (const auto& table : tables) {
        Bytes data = table.plain;
        scrambleWords(data.data(), static_cast<uint16_t>(data.size()));
        file.push_back(static_cast<uint8_t>(table.number));
        file.push_back(static_cast<uint8_t>(table.number >> 8));
        file.push_back(static_cast<uint8_t>(data.size()));
        file.push_back(static_cast<uint8_t>(data.size() >> 8));
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

}  // namespace netsift::testing
