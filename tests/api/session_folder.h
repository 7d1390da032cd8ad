// Data folders for session tests: the shipped files copied into a fresh folder, with
// whatever a test does to them there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace netsift::testing {

using FileBytes = std::vector<uint8_t>;

FileBytes readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const FileBytes& bytes);

// A fresh folder under the system's temporary folder, removed with everything in it.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Copies PROTOCOL.PTC and SYSTEM.BIN from the test's working folder (the build's).
    DataFolder& withShippedFiles();
    std::filesystem::path file(const char* name) const { return path / name; }
    std::string dir() const { return path.string(); }

private:
    std::filesystem::path path;
};

// SYSTEM.BIN with one more stations table after the others, so that it replaces the
// shipped one: it names the hardware address after the host.
FileBytes withStation(FileBytes nameFile, const uint8_t (&address)[6], const std::string& host);

}  // namespace netsift::testing
