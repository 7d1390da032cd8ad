// The examples of the README and of docs/siftcap.md that read the shipped sample capture
// are run as written, from the repository, and must print exactly what the page shows.
#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "siftcap_fixture.h"

namespace siftcap::testing {
namespace {

// How the pages call the program they show: the one run-sample.sh builds.
constexpr std::string_view kProgram = "build/native/bin/siftcap";

// The words of a command line as a shell splits them, for the quoting the pages use.
std::optional<std::vector<std::string>> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            word += line.substr(i + 1, close - i - 1);
            i = close;
            inWord = true;
        } else if (c == ' ') {
            if (inWord) words.push_back(std::exchange(word, {}));
            inWord = false;
        } else if (c == '\'' || c == '|' || c == '>' || c == '<' || c == '$' || c == '`') {
            return std::nullopt;  // a page example needs no more of the shell than quotes
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

struct Example {
    std::string page;
    int line = 0;                     // of the command, from 1
    std::vector<std::string> args;    // after the program
    std::string shown;                // the output the page shows under it
    std::optional<int> exitCode;      // when a "$ echo $?" line follows
};

// The page's fenced blocks that start with "$ build/native/bin/siftcap ...": each command
// with the lines under it up to the next "$ " line.
std::vector<Example> examplesOf(const std::string& page) {
    const auto lines = splitLines(readFile(std::string(NETSIFT_SOURCE_DIR) + "/" + page));
    std::vector<Example> examples;
    bool inBlock = false;
    Example* current = nullptr;
    const std::string prompt = "$ " + std::string(kProgram) + " ";
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        if (text.rfind("```", 0) == 0) {
            inBlock = !inBlock;
            current = nullptr;
            continue;
        }
        if (!inBlock) continue;
        if (text.rfind(prompt, 0) == 0) {
            auto words = splitWords(std::string_view(text).substr(prompt.size()));
            EXPECT_TRUE(words) << page << ":" << i + 1 << ": more shell than the test runs: " << text;
            if (!words) continue;
            examples.push_back({page, static_cast<int>(i + 1), *words, {}, std::nullopt});
            current = &examples.back();
        } else if (current && text == "$ echo $?" && i + 1 < lines.size()) {
            current->exitCode = std::stoi(lines[++i]);
        } else if (text.rfind("$ ", 0) == 0) {
            current = nullptr;
        } else if (current) {
            current->shown += text + "\n";
        }
    }
    return examples;
}

TEST_F(SiftcapTest, PageExamplesOnTheSampleCapturePrintWhatThePagesShow) {
    size_t checked = 0;
    for (const char* page : {"README.md", "docs/siftcap.md"}) {
        const auto examples = examplesOf(page);
        // Each page shows the shipped capture decoded, at least twice.
        EXPECT_GE(examples.size(), 2u) << page;
        for (const auto& example : examples) {
            SCOPED_TRACE(example.page + ":" + std::to_string(example.line));
            // Standard output and standard error into one file, in the order written, as
            // the page shows them.
            const std::string outputPath = path("output");
            const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(output, 0);
            ProgramRun run;
            run.args = example.args;
            run.args.insert(run.args.begin(), SIFTCAP_PATH);
            run.cwd = NETSIFT_SOURCE_DIR;
            run.stdoutFd = output;
            run.stderrFd = output;
            const auto result = runProgram(run);
            ::close(output);
            EXPECT_EQ(result.exitCode, example.exitCode.value_or(0));
            EXPECT_EQ(readFile(outputPath), example.shown);
            ++checked;
        }
    }
    EXPECT_GE(checked, 4u);
}

}  // namespace
}  // namespace siftcap::testing
