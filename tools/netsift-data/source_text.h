// Reading the readable sources: lines split into tokens, comments and quotes handled,
// numbers in decimal or 0x hex, and the file:line messages of rejected input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
// "file:line: message", or "file: message" without a line.
std::string describe(const Diagnostic& diagnostic);

// The messages about rejected sources. A file's first kKeptPerFile messages are kept; the
// rest are only counted: one line of a source can hold millions of bad tokens, and a
// screenful of messages points at the fault as well as millions would, in bounded
// memory. size() counts every message, kept or not, so a step finds out whether it
// added any by comparing sizes; iterating gives the kept ones.
class Diagnostics {
public:
    static constexpr std::size_t kKeptPerFile = 10;

    void push_back(Diagnostic diagnostic);

    std::size_t size() const { return total_; }
    bool empty() const { return total_ == 0; }
    const Diagnostic& front() const { return kept_.front(); }
    const Diagnostic& operator[](std::size_t i) const { return kept_[i]; }
    std::vector<Diagnostic>::const_iterator begin() const { return kept_.begin(); }
    std::vector<Diagnostic>::const_iterator end() const { return kept_.end(); }

    // The kept messages described, then for each file with messages beyond its kept ones
    // a line saying how many more it had.
    std::vector<std::string> describeAll() const;

private:
    std::vector<Diagnostic> kept_;
    std::vector<std::pair<std::string, std::size_t>> perFile_;  // in the order files first came
    std::size_t total_ = 0;
};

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

// A decimal or 0x hexadecimal number, optionally negative (one '-' before it all: not
// "--5", "0x-5"); nothing for anything else.
std::optional<long> parseNumber(std::string_view text);

// The token as it must be written so that splitSource reads it back unchanged.
std::string quotedIfNeeded(std::string_view text);

}  // namespace netsift::data
