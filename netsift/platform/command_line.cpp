/*
 * Splits a command line in one left-to-right pass, building each word in a string and appending it
 * to the result as soon as a blank outside quotes or the end of the text closes it.
 */
#include "platform/command_line.h"

namespace netsift::platform {
namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t end = line.size();
    while (i < end && isBlank(line[i])) ++i;
    if (i == end) return words;

    // The program name must be a file name, so it knows quotes but no escapes.
    std::string program;
    // Quotes here only decide whether a blank ends the name, so backslashes inside or outside them
    // are copied as they are.
    for (bool quoted = false; i < end && (quoted || !isBlank(line[i])); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else program += line[i];
    }
    words.push_back(std::move(program));

    for (;;) {
        while (i < end && isBlank(line[i])) ++i;
        if (i == end) break;
        std::string word;
        bool quoted = false;
        while (i < end && (quoted || !isBlank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t run = 0;
                // The whole run of backslashes is counted first because its meaning depends on
                // what follows: three before a quote give one backslash and a literal quote, two
                // give one backslash and the quote then toggles quoting.
                while (i < end && line[i] == '\\') { ++run; ++i; }
                if (i < end && line[i] == '"') {
                    word.append(run / 2, '\\');
                    if (run % 2 == 1) { word += '"'; ++i; }
                } else {
                    word.append(run, '\\');
                }
            } else if (line[i] == '"') {
                // Inside quotes, a doubled quote yields one literal quote and quoting stays on.
                if (quoted && i + 1 < end && line[i + 1] == '"') { word += '"'; i += 2; }
                else { quoted = !quoted; ++i; }
            } else {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace netsift::platform
