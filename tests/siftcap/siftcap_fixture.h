// A temporary folder per test and the ways to run siftcap over the captures written there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture_writer.h"
#include "json_reader.h"
#include "run_program.h"

namespace siftcap::testing {

class SiftcapTest : public ::testing::Test {
public:
    // Every line of out must be one JSON object.
    static std::vector<JsonValue> jsonLines(const std::string& out) {
        std::vector<JsonValue> objects;
        for (const auto& line : splitLines(out)) {
            auto value = parseJson(line);
            // A line that is not JSON fails the test but is skipped, so the empty value is never
            // dereferenced; a JSON line of another kind fails too, yet it is still returned.
            EXPECT_TRUE(value.has_value()) << "not JSON: " << line;
            if (!value) continue;
            EXPECT_EQ(value->kind, JsonValue::Kind::kObject) << line;
            objects.push_back(std::move(*value));
        }
        return objects;
    }

    static std::vector<std::string> texts(const JsonValue& frame) {
        std::vector<std::string> lines;
        // Gathers the "text" of each entry of the frame's "lines" array, in order.
        for (const auto& line : frame.at("lines").items) lines.push_back(line.at("text").text);
        return lines;
    }

protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so pattern then holds the name of the folder it
        // created.
        char pattern[] = "/tmp/siftcap-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // Removes the folder with everything the test wrote into it.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    RunResult siftcap(std::vector<std::string> args, const std::string& cwd = {}) const {
        // The program's own path goes first, ahead of the caller's arguments.
        args.insert(args.begin(), SIFTCAP_PATH);
        ProgramRun run;
        run.args = std::move(args);
        run.cwd = cwd;
        return runProgram(run);
    }

    std::string folder_;
};

}  // namespace siftcap::testing
