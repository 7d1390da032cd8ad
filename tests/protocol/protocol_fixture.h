// A small protocol description compiled from sources, and a library loaded over data
// files written into a temporary current directory.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "output/decode_state.h"
#include "support/decode_harness.h"
#include "tools/data_fixture.h"

namespace netsift::testing {

inline std::string fixtureProtocolSource() {
    std::string text =
        "layer 0 MAC \"Media Access Control\"\n"
        "layer 5 IP  \"Internet Protocol\"   # layers 1 to 4 stay empty\n"
        "template 0 mac\n"
        "field \"MAC header\" MAC 124 0 0 separator kind=title\n"
        "field Destination  MAC 124 0 6 hex bits=1:3 mask=0x7F repeat=2\n"
        "template 1 visible-everywhere\n"
        "field Kept    MAC 124 0 1 number\n"
        "template 2 hidden-at-level-4\n"
        "field Dropped MAC 12 0 1 number\n"
        "template 5 three-fields\n"
        "field A IP 124 10 1 number\n"
        "field B IP 124 20 1 number\n"
        "field C IP 124 30 1 number\n"
        "template 432\n"
        "field Last IP 4+data -2 2 hex\n"
        "template 4 full\n";
    for (int i = 0; i < 255; ++i) text += "field F" + std::to_string(i) + " IP 124 " + std::to_string(i) + " 1 number\n";
    return text;  // template 3, like every template not named, is empty
}

inline Bytes fixtureProtocolFile() { return compileFixture({{"fixture.txt", fixtureProtocolSource()}}).protocolFile; }
inline Bytes emptyNameFile() { return compileFixture({}, {}).nameFile; }

// Writes the data files (a missing one when nullopt) and loads the library over them.
class LoadedLibraryTest : public ::testing::Test {
protected:
    void load(const std::optional<Bytes>& protocolFile, const std::optional<Bytes>& nameFile = emptyNameFile()) {
        globalVarsDestroy();
        workDir.remove("PROTOCOL.PTC");
        workDir.remove("SYSTEM.BIN");
        if (protocolFile) workDir.write("PROTOCOL.PTC", *protocolFile);
        if (nameFile) workDir.write("SYSTEM.BIN", *nameFile);
        ASSERT_EQ(globalVarsInit(), 1);
    }
    void TearDown() override { globalVarsDestroy(); }

    TemporaryWorkDir workDir;
    MessageBoxCapture boxes;
};

}  // namespace netsift::testing
