// Reading the source files from disk: what is not a regular file, or is larger than a
// source may be, is refused by name, and nothing waits for a writer or reads for ever.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "data_fixture.h"
#include "source_files.h"

namespace netsift::testing {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file of the given size that takes no room on disk.
void makeSparse(const fs::path& path, std::size_t size) {
    writeText(path, "");
    fs::resize_file(path, size);
}

TEST(SourceFiles, WhatIsNotARegularFileOfBoundedSizeIsRefusedByName) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string expected;  // after "NAME: "
    };
    const std::vector<Case> cases = {
        // Opening a FIFO blocks until a writer comes: the build would hang.
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
        // A device never ends: the build would grow without bound.
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a device, not a regular file"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a regular file"},
        {"one byte too many", [](const fs::path& p) { makeSparse(p, data::kMaxSourceBytes + 1); },
         "holds 2097153 bytes, above the 2097152 bytes a source may hold"},
        {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere.txt", p); },
         "cannot be read: No such file or directory"},
    };
    for (const auto& c : cases) {
        TemporaryWorkDir folder;
        writeText("src/protocol/01-base.txt", "layer 0 MAC \"Media\"\n");
        c.make("src/protocol/30-odd.txt");
        data::Diagnostics errors;
        EXPECT_FALSE(data::buildDataFiles("src", "out", errors)) << c.what;
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(data::describe(errors.front()), "src/protocol/30-odd.txt: " + c.expected) << c.what;
        EXPECT_FALSE(fs::exists("out")) << c.what;
    }
}

TEST(SourceFiles, AFileOfTheLargestSizeIsRead) {
    TemporaryWorkDir folder;
    std::string text(data::kMaxSourceBytes, '#');
    text.back() = '\n';
    writeText("most.txt", text);
    data::SourceFile source;
    data::Diagnostics errors;
    ASSERT_TRUE(data::readSourceFile("most.txt", source, errors)) << data::describe(errors.front());
    EXPECT_EQ(source.path, "most.txt");
    EXPECT_EQ(source.text, text);
}

}  // namespace
}  // namespace netsift::testing
