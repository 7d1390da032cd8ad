/*
 * Splits a source's text into numbered lines of tokens and reports rejected input as file:line
 * messages in a Diagnostics, which keeps only each file's first kKeptPerFile messages but counts
 * every one. Tokens are blank-separated words or double-quoted texts with no escapes, and '#'
 * outside a quote starts a comment. parseNumber reads a token as a decimal or 0x number.
 * quotedIfNeeded is the inverse of the tokenizer, so writers that use it produce text that
 * splitSource reads back unchanged.
 */
#include "source_text.h"

#include <algorithm>
#include <charconv>

namespace netsift::data {

namespace {
// '\r' counts as a blank, so a line ending in CRLF leaves no stray carriage-return token.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

std::string describe(const Diagnostic& diagnostic) {
    if (diagnostic.line > 0) return diagnostic.file + ":" + std::to_string(diagnostic.line) + ": " + diagnostic.message;
    return diagnostic.file + ": " + diagnostic.message;
}

void Diagnostics::push_back(Diagnostic diagnostic) {
    ++total_;
    // Few files are named (the sources and their folders): a linear search is enough.
    auto file = std::find_if(perFile_.begin(), perFile_.end(), [&](const auto& entry) { return entry.first == diagnostic.file; });
    // A file's first message appends its entry with count 0, which keeps perFile_ in the order
    // files first came.
    if (file == perFile_.end()) file = perFile_.insert(perFile_.end(), {diagnostic.file, 0});
    // total_ has already counted the message; only the first ten per file are stored, and from the
    // eleventh on only the per-file count grows.
    if (++file->second <= kKeptPerFile) kept_.push_back(std::move(diagnostic));
}

std::vector<std::string> Diagnostics::describeAll() const {
    std::vector<std::string> lines;
    for (const auto& diagnostic : kept_) lines.push_back(describe(diagnostic));
    // The summaries come after all kept lines, in first-seen file order; for example, a file with
    // 13 messages gives 10 described lines and then "file: 3 more errors not shown".
    for (const auto& [file, count] : perFile_)
        if (count > kKeptPerFile)
            lines.push_back(file + ": " + std::to_string(count - kKeptPerFile) + " more error" +
                            (count - kKeptPerFile == 1 ? "" : "s") + " not shown");
    return lines;
}

std::vector<SourceLine> splitSource(const SourceFile& source, Diagnostics& errors) {
    std::vector<SourceLine> lines;
    std::string_view rest = source.text;
    // number counts every physical line, including blank, comment and dropped ones, so messages
    // name the real line; a text ending in '\n' yields no empty last line because the loop stops
    // once rest is empty.
    for (int number = 1; !rest.empty(); ++number) {
        const std::size_t newline = rest.find('\n');
        const std::string_view raw = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);

        // Both data files end their strings with a NUL byte: one inside a text would cut
        // it and shift every later string.
        if (raw.find('\0') != std::string_view::npos) {
            // The whole line is skipped, and none of its tokens are kept.
            errors.push_back({source.path, number, "a NUL byte is not allowed in a source"});
            continue;
        }
        SourceLine line{number, {}, {}};
        std::size_t i = 0, contentEnd = 0;
        bool broken = false;
        // A '#' inside quotes belongs to the text, because the quote branch looks only for the
        // closing quote.
        while (i < raw.size()) {
            if (isBlank(raw[i])) { ++i; continue; }
            if (raw[i] == '#') break;
            Token token;
            if (raw[i] == '"') {
                // There are no escapes: the next quote always closes the text, so a quoted token
                // can never hold '"'.
                const std::size_t close = raw.find('"', i + 1);
                if (close == std::string_view::npos) {
                    errors.push_back({source.path, number, "quoted text is not closed"});
                    broken = true;
                    break;
                }
                token.text = std::string(raw.substr(i + 1, close - i - 1));
                token.quoted = true;
                i = close + 1;
                // For example, "a"b is refused instead of being split into two tokens.
                if (i < raw.size() && !isBlank(raw[i]) && raw[i] != '#') {
                    errors.push_back({source.path, number, "a blank must follow the closing quote"});
                    broken = true;
                    break;
                }
            } else {
                const std::size_t start = i;
                while (i < raw.size() && !isBlank(raw[i]) && raw[i] != '#') ++i;
                token.text = std::string(raw.substr(start, i - start));
            }
            token.end = i;
            // contentEnd follows the last token, so line.text drops trailing blanks as well as the
            // comment.
            contentEnd = i;
            line.tokens.push_back(std::move(token));
        }
        // A broken line is dropped even if tokens before the fault were read, and so is a line
        // that holds only blanks or a comment.
        if (broken || line.tokens.empty()) continue;
        line.text = std::string(raw.substr(0, contentEnd));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<long> parseNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    // The size must exceed 2, so a bare "0x" stays base 10 and then fails as a decimal number.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars reads a '-' of its own, which would take "--5" and "0x-5" as numbers.
    if (text.empty() || text.size() > 9 || text.front() == '-') return std::nullopt;
    long value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Trailing characters, as in "12abc" or "0x1G", make the whole token fail.
    if (problem != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

std::string quotedIfNeeded(std::string_view text) {
    // Quoting is needed when the text is empty, when it starts with a quote, or when it holds a
    // blank or '#'; a quote elsewhere in the text reads back as part of a plain token.
    bool plain = !text.empty() && text.front() != '"';
    for (char c : text)
        if (isBlank(c) || c == '#') plain = false;
    return plain ? std::string(text) : "\"" + std::string(text) + "\"";
}

}  // namespace netsift::data
