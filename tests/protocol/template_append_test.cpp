// Appending templates to the field list: copies, displacements, the compaction above
// 480 records, and the limits of the list's store.
#include "files/field_record.h"
#include "files/protocol_file.h"
#include "protocol_fixture.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

// Templates of the fixture: 1 one record seen at every level, 2 one record hidden at
// level 4 (visibility 0x03), 3 empty, 4 255 records, 5 records at offsets 10, 20, 30.
class TemplateAppendTest : public LoadedLibraryTest {
protected:
    void SetUp() override {
        load(fixtureProtocolFile());
        ASSERT_EQ(loadedFiles().descriptionsLoaded, 1);
        clearFieldList(fieldList());
        setLevel(4);
    }
    static void setLevel(uint16_t level) { fieldList().options = level; }
    // Appends template 1 or 2 once, its copy marked by its offset.
    static void appendMarked(uint16_t templateNumber, int16_t mark) { ASSERT_EQ(appendTemplateAt(fieldList(), templateNumber, mark), 1); }
    static std::vector<int16_t> offsets() {
        std::vector<int16_t> result;
        for (uint16_t i = 0; i < fieldList().count; ++i) result.push_back(int16_t{fieldList().records[i].frameOffset});
        return result;
    }
};

TEST_F(TemplateAppendTest, CopiesTheTemplateAndMovesTheCopiesByTheDisplacement) {
    EXPECT_EQ(appendTemplate(fieldList(), 5), 3);
    EXPECT_EQ(appendTemplateAt(fieldList(), 5, -4), 3);
    EXPECT_EQ(appendTemplateAt(fieldList(), 5, 14), 3);
    EXPECT_EQ(fieldList().count, 9);
    EXPECT_EQ(offsets(), (std::vector<int16_t>{10, 20, 30, 6, 16, 26, 24, 34, 44}));
    EXPECT_STREQ(fieldList().records[3].fieldName, "A");
    EXPECT_EQ(int{loadedFiles().templateTable[5].records[0].frameOffset}, 10);  // the template itself is untouched

    clearFieldList(fieldList());
    EXPECT_EQ(appendTemplateAt(fieldList(), 432, -32767), 1);  // -2 - 32767 wraps around in 16 bits
    EXPECT_EQ(int{fieldList().records[0].frameOffset}, 32767);
}

TEST_F(TemplateAppendTest, AnEmptyOrUnknownTemplateAppendsNothing) {
    appendMarked(1, 0);
    for (uint16_t number : {3, 433, 1000, 0xFFFF}) {
        EXPECT_EQ(appendTemplate(fieldList(), number), 0) << number;
        EXPECT_EQ(appendTemplateAt(fieldList(), number, 5), 0) << number;
    }
    EXPECT_EQ(fieldList().count, 1);
    EXPECT_EQ(int{fieldList().records[0].frameOffset}, 0);
}

TEST_F(TemplateAppendTest, CompactsOnlyAbove480Records) {
    for (int16_t i = 0; i < 480; ++i) appendMarked(2, i);
    appendMarked(1, 1000);  // 480 records: no compaction
    EXPECT_EQ(fieldList().count, 481);
    appendMarked(1, 1001);  // 481 records: the hidden ones go first
    EXPECT_EQ(offsets(), (std::vector<int16_t>{1000, 1001}));
}

TEST_F(TemplateAppendTest, CompactionKeepsTheVisibleRecordsInOrderAndTheLastOne) {
    for (int16_t i = 0; i < 481; ++i) appendMarked(i % 3 == 0 ? 1 : 2, i);  // 0x07 kept, 0x03 dropped at level 4
    ASSERT_EQ(fieldList().records[480].visibility, 0x07);
    fieldList().records[480].visibility = 0x03;  // hidden, but last
    EXPECT_EQ(appendTemplateAt(fieldList(), 5, 2000), 3);
    std::vector<int16_t> expected;
    for (int16_t i = 0; i < 481; i += 3) expected.push_back(i);
    // the displacement reaches the copies at their places after the compaction
    for (int16_t offset : {2010, 2020, 2030}) expected.push_back(offset);
    EXPECT_EQ(offsets(), expected);
}

TEST_F(TemplateAppendTest, AnEmptyTemplateStillCompacts) {
    for (int16_t i = 0; i < 481; ++i) appendMarked(2, i);
    EXPECT_EQ(appendTemplate(fieldList(), 3), 0);
    EXPECT_EQ(offsets(), (std::vector<int16_t>{480}));
}

TEST_F(TemplateAppendTest, CompactionAtLevelOneKeepsWhatLevelOneShows) {
    setLevel(1);
    for (int16_t i = 0; i < 481; ++i) appendMarked(2, i);
    EXPECT_EQ(appendTemplate(fieldList(), 1), 1);
    EXPECT_EQ(fieldList().count, 482);
}

TEST_F(TemplateAppendTest, AppendsThatWouldOverrunTheStoreAreRefused) {
    setLevel(1);  // everything visible: compaction frees nothing
    for (int i = 0; i < 7; ++i) ASSERT_EQ(appendTemplate(fieldList(), 4), 255);
    EXPECT_EQ(fieldList().count, 1785);
    EXPECT_EQ(appendTemplate(fieldList(), 4), 0);
    EXPECT_EQ(appendTemplateAt(fieldList(), 4, 9), 0);
    EXPECT_EQ(fieldList().count, 1785);
    for (int i = 1785; i < 1923; ++i) ASSERT_EQ(appendTemplate(fieldList(), 1), 1);
    EXPECT_EQ(fieldList().count, kFieldListCapacity);
    EXPECT_EQ(appendTemplate(fieldList(), 1), 0);
    EXPECT_EQ(fieldList().count, 1923);
    EXPECT_STREQ(fieldList().records[1922].fieldName, "Kept");
}

TEST_F(LoadedLibraryTest, NothingIsAppendedWhileNoDescriptionsAreLoaded) {
    load(std::nullopt);
    ASSERT_EQ(loadedFiles().descriptionsLoaded, 0);
    clearFieldList(fieldList());
    for (uint16_t number : {0, 1, 4, 432}) {
        EXPECT_EQ(appendTemplate(fieldList(), number), 0);
        EXPECT_EQ(appendTemplateAt(fieldList(), number, 3), 0);
    }
    EXPECT_EQ(fieldList().count, 0);

    Bytes spoiled = fixtureProtocolFile();
    setWord(spoiled, 87, 0x49B0);
    load(spoiled);
    clearFieldList(fieldList());
    EXPECT_EQ(appendTemplate(fieldList(), 1), 0);
    EXPECT_EQ(fieldList().count, 0);
}

}  // namespace
}  // namespace netsift::testing
