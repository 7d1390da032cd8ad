// Shared by the fuzz targets: where the shipped data files are, reloading the library's
// data files from a folder, and a decode into a guarded buffer that aborts (a finding for
// libFuzzer) on any breach of the output buffer's contract.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "netsift/netsift.h"

namespace netsift::fuzz {

// The folder of the shipped PROTOCOL.PTC and SYSTEM.BIN: $NETSIFT_DATA_DIR, else the
// build's bin/ folder.
std::string shippedDataDir();

// A missing or broken data file is the normal case here; its message box would only
// flood the fuzzer's output.
void silenceMessageBoxes();

// globalVarsDestroy then globalVarsInit with folder as the current directory, so the
// loaders read that folder's data files; the previous directory is restored after.
void reloadDataFiles(const std::string& folder);

// Prints to stderr what the last load found (descriptions, number of name tables).
void reportLoadedData(const char* target, const std::string& folder);

// A folder of this process's own, removed with its files at exit.
std::string scratchFolder();
void writeFile(const std::string& path, std::span<const uint8_t> bytes);
// Copies the shipped file name (if there is one) into folder.
void copyShippedFile(const char* name, const std::string& folder);

struct RequestSettings {
    uint8_t mode = 0;
    uint8_t showTitles = 1;
    uint8_t showSeparators = 1;
    uint8_t showPayload = 1;
    uint8_t detailLevel = 2;
    uint8_t lineWidth = 55;
    uint16_t lineLimit = 255;
    uint16_t bufferSize = 16575;
    netsift_session* session = nullptr;  // set: decoded by the session, for linkType
    int linkType = 1;
};

// Decodes frame (copied into an allocation of exactly its size) into a buffer of
// bufferSize bytes that ends at an inaccessible page, then checks the result: nothing
// before the buffer changed, a refused request left the buffer untouched, lineCount is
// within the limit, every record lies in the buffer and every text lies in the text
// pool, is NUL-terminated there, is at most lineWidth long and overlaps no other text.
// Returns decodePacket's result.
int checkedDecode(const RequestSettings& settings, std::span<const uint8_t> frame);

// Both frames of the sample program at each detail level and in every mode.
void decodeSampleFrames();

}  // namespace netsift::fuzz
