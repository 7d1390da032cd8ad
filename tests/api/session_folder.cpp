/*
 * Helpers that build data folders for the session tests. readBytes and writeBytes move whole files
 * as byte vectors. DataFolder makes a unique folder under the system's temporary folder with
 * mkdtemp and deletes it, with its contents, when destroyed. withShippedFiles fills it from the
 * working folder. withStation edits a name file in memory by inserting one more scrambled stations
 * table ahead of the extension section mark, and the caller writes the result into a folder with
 * writeBytes.
 */
#include "session_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/little_endian.h"
#include "files/file_layout.h"
#include "files/name_extension_format.h"
#include "names/name_table_builder.h"

namespace netsift::testing {

FileBytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    // A file that cannot be opened fails the expectation but still returns an empty vector, so the
    // test goes on with no bytes.
    return FileBytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& path, const FileBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out) << path;
}

DataFolder::DataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "netsift-session-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in place, so afterwards pattern holds the name of the
    // folder it created.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    path = pattern;
}

DataFolder::~DataFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ignored);
}

DataFolder& DataFolder::withShippedFiles() {
    for (const char* name : {"PROTOCOL.PTC", "SYSTEM.BIN"}) writeBytes(file(name), readBytes(name));
    return *this;
}

FileBytes withStation(FileBytes nameFile, const uint8_t (&address)[6], const std::string& host) {
    std::vector<uint8_t> key(address, address + 6);
    // The table has a single entry, keyed by the six address bytes and naming the host.
    FileBytes table = buildNameTable({{key, host}}, 8);
    const auto length = static_cast<uint16_t>(table.size());
    scrambleWords(table.data(), length);
    uint8_t recordHeader[4];
    putWord(recordHeader, 0);
    putWord(recordHeader + 2, length);
    // The count byte wraps through the uint8_t cast, so a file that already lists 255 tables would
    // read 0.
    nameFile[kNameTableCountAt] = static_cast<uint8_t>(nameFile[kNameTableCountAt] + 1);
    // Behind the last table record, before the extension section that may follow it.
    const auto end = std::search(nameFile.begin(), nameFile.end(), std::begin(names::kSectionMark),
                                 std::end(names::kSectionMark));
    // insert returns an iterator to the first inserted byte, so adding 4 lands just after the
    // header, where the table goes. If no section mark is found, end is the vector's end and both
    // pieces are appended.
    const auto at = nameFile.insert(end, recordHeader, recordHeader + 4) + 4;
    nameFile.insert(at, table.begin(), table.end());
    return nameFile;
}

}  // namespace netsift::testing
