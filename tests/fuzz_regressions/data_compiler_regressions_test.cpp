// Sources that once compiled into data files other than what they say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_compiler.h"

namespace {

using netsift::data::compileSources;
using netsift::data::DataImages;
using netsift::data::Diagnostics;
using netsift::data::SourceFile;
using netsift::data::dumpDataFile;

// The data files end every string with a NUL byte: a NUL inside a title, a short name,
// a field name or a value's name would cut it short and move every later string to the
// wrong layer or entry. The line holding it is refused.
TEST(DataCompilerRegression, ANulByteInASourceLineIsRefusedWithItsFileAndLine) {
    using namespace std::string_view_literals;
    const SourceFile layers{"protocol/layers.txt", "layer 0 MAC \"Media\"\nlayer 5 IP \"Internet\"\n"};
    const SourceFile ethertypes{"names/ethertypes.txt", "table 2 ethertypes\n0800 IPv4\n"};
    const struct {
        const char* what;
        std::vector<SourceFile> protocol;
        std::vector<SourceFile> names;
        std::string expected;
    } cases[] = {
        {"title", {{"protocol/p.txt", std::string("layer 0 MAC \"Media\0Access\"\nlayer 5 IP \"Internet\"\n"sv)}}, {},
         "protocol/p.txt:1:"},
        {"short name", {{"protocol/p.txt", std::string("layer 0 \"M\0C\" \"Media\"\n"sv)}}, {}, "protocol/p.txt:1:"},
        {"field name", {layers, {"protocol/t.txt", std::string("template 1\n\nfield Ty\0pe MAC 124 12 2 hex\n"sv)}}, {},
         "protocol/t.txt:3:"},
        {"value name", {layers}, {ethertypes, {"names/ports.txt", std::string("table 4 tcp-ports\n0019 SM\0TP\n"sv)}},
         "names/ports.txt:2:"},
        {"comment", {{"protocol/p.txt", std::string("layer 0 MAC \"Media\" # a\0b\n"sv)}}, {}, "protocol/p.txt:1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataImages images;
        Diagnostics errors;
        EXPECT_FALSE(compileSources(c.protocol, c.names, images, errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(netsift::data::describe(errors.front()).rfind(c.expected, 0), 0u) << netsift::data::describe(errors.front());
    }
}

// A quoted text cannot hold a quote, so a title that has one was given unquoted and must
// be dumped that way to build again.
TEST(DataCompilerRegression, ATitleHoldingAQuoteDumpsToSourcesThatBuildTheSameFile) {
    const std::vector<SourceFile> protocol{{"protocol/p.txt", "layer 0 MAC ocol\"\nlayer 5 IP \"Internet\"\n"}};
    DataImages images;
    Diagnostics errors;
    ASSERT_TRUE(compileSources(protocol, {}, images, errors));

    std::string dumped, problem;
    ASSERT_TRUE(dumpDataFile(images.protocolFile, dumped, problem)) << problem;
    DataImages rebuilt;
    ASSERT_TRUE(compileSources({{"protocol/dump.txt", dumped}}, {}, rebuilt, errors))
        << netsift::data::describe(errors.front()) << "\n" << dumped;
    EXPECT_EQ(rebuilt.protocolFile, images.protocolFile);
}

}  // namespace
