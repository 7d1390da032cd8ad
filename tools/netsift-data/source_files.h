// Reading one source file from disk: regular files only, and no more than a source may
// hold, so that a device, a FIFO or a runaway file in the source folders is refused by
// name instead of read for ever.
#pragma once

#include <cstddef>
#include <filesystem>

#include "source_text.h"

namespace netsift::data {

// The most bytes one source file may hold: eight times the largest shipped source (the
// vendor prefixes, under 256 KiB). The compiler holds a source's lines and tokens at
// up to about 70 times its bytes (a source of one-character lines), so this keeps one
// source under 150 MB however it is written.
inline constexpr std::size_t kMaxSourceBytes = 2u << 20;

// Reads the file at path into source (its path as named in messages). On failure adds
// one message naming the file and returns false.
bool readSourceFile(const std::filesystem::path& path, SourceFile& source, Diagnostics& errors);

}  // namespace netsift::data
