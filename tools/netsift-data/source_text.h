// Reading the readable sources: lines split into tokens, comments and quotes handled,
// numbers in decimal or 0x hex, and the file:line messages of rejected input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netsift::data {

struct SourceFile {
    std::string path;  // as named in messages
    std::string text;
};

struct Diagnostic {
    std::string file;
    int line = 0;  // 0 when the message is about the file (or the sources) as a whole
    std::string message;
};
using Diagnostics = std::vector<Diagnostic>;

// "file:line: message", or "file: message" without a line.
std::string describe(const Diagnostic& diagnostic);

struct Token {
    std::string text;
    bool quoted = false;
    std::size_t end = 0;  // position in the line just past the token
};

struct SourceLine {
    int number = 0;
    std::string text;  // the line without its comment
    std::vector<Token> tokens;
};

// The lines of a source that hold tokens. A quote left open is reported and its line
// dropped.
std::vector<SourceLine> splitSource(const SourceFile& source, Diagnostics& errors);

// A decimal or 0x hexadecimal number, optionally negative; nothing for anything else.
std::optional<long> parseNumber(std::string_view text);

// The token as it must be written so that splitSource reads it back unchanged.
std::string quotedIfNeeded(std::string_view text);

}  // namespace netsift::data
