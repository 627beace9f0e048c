// ERRSNS, GERROR and the IOMSG= text over the last-error record that the I/O error exit
// writes, per thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/last_error.hpp"

namespace vornmd {
namespace {

// A statement on unit `number` of file `name` that failed with IOSTAT=, END= and EOR= given.
void fail_with_iostat(int32_t number, const char* name, for_status condition,
                      uint32_t system_error = 0) {
    lub block{};
    block.unit_number = number;
    block.file_name = const_cast<char*>(name);
    block.open_flags = open_flag::err_handled | open_flag::has_end;
    block.option_flags = option_flag::has_eor;
    block.system_error = system_error;
    for__io_error(io_action::none, condition, condition, &block);
}

struct errsns_words {
    int32_t number = -9, system_code = -9, reserved1 = -9, unit = -9, reserved2 = -9;
    void fetch() { for_errsns(&number, &system_code, &reserved1, &unit, &reserved2); }
};

TEST(Errsns, ReportsTheLastErrorOnceThenZeros) {
    fail_with_iostat(14, "data.bin", 0xC000001Du, 2);  // file not found, system code 2
    errsns_words first;
    first.fetch();
    EXPECT_EQ(29, first.number);
    EXPECT_EQ(2, first.system_code);
    EXPECT_EQ(0, first.reserved1);
    EXPECT_EQ(14, first.unit);
    EXPECT_EQ(0, first.reserved2);

    errsns_words second;
    second.fetch();
    EXPECT_EQ(0, second.number);
    EXPECT_EQ(0, second.system_code);
    EXPECT_EQ(0, second.unit);
}

TEST(Errsns, EndTakenByEndLabelStillLeavesTheRecordAndOmittedArgumentsAreSkipped) {
    fail_with_iostat(5, "in.dat", cond::end_of_file);
    int32_t number = 0, unit = 0;
    for_errsns(&number, nullptr, nullptr, &unit, nullptr);
    EXPECT_EQ(24, number);
    EXPECT_EQ(5, unit);
}

TEST(Errsns, WordFormStoresSixteenBitValues) {
    fail_with_iostat(70000, "big.dat", cond::end_of_record_alt, 0x10005);
    int16_t number = 0, system_code = 0, reserved1 = 1, unit = 0, reserved2 = 1;
    for_errsns_w(&number, &system_code, &reserved1, &unit, &reserved2);
    EXPECT_EQ(758, number);
    EXPECT_EQ(5, system_code);
    EXPECT_EQ(static_cast<int16_t>(70000 & 0xFFFF), unit);
    EXPECT_EQ(0, reserved1);
    EXPECT_EQ(0, reserved2);
    for_errsns_w(&number, nullptr, nullptr, &unit, nullptr);
    EXPECT_EQ(0, number);
    EXPECT_EQ(0, unit);
}

TEST(Errsns, RecordBelongsToTheThreadThatFailed) {
    for_errsns(nullptr, nullptr, nullptr, nullptr, nullptr);  // start from zeros
    std::thread other([] { fail_with_iostat(3, "t.dat", cond::read_error); });
    other.join();
    errsns_words mine;
    mine.fetch();
    EXPECT_EQ(0, mine.number);
    EXPECT_EQ(0, mine.unit);
}

TEST(Gerror, NoErrorFillsTheWholeVariableWithZeroBytes) {
    for_errsns(nullptr, nullptr, nullptr, nullptr, nullptr);
    char text[12];
    std::memset(text, 'x', sizeof text);
    for__gerror(text, sizeof text);
    EXPECT_EQ(std::string(sizeof text, '\0'), std::string(text, sizeof text));
}

TEST(Gerror, MessageOfTheLastErrorWithItsUnitAndFile) {
    lub* unit = nullptr;
    ASSERT_EQ(0u, acquire_unit(17, &unit, nullptr, statement_kind::read));
    char name[] = "records.dat";
    unit->file_name = name;
    unit->open_flags |= open_flag::err_handled;
    for__io_error(io_action::release, cond::read_error, cond::read_error, unit);

    char text[64];
    std::memset(text, 'x', sizeof text);
    for__gerror(text, sizeof text);
    std::string expected = "error during read, unit 17, file records.dat\r\n";
    EXPECT_EQ(expected + std::string(sizeof text - expected.size(), '\0'),
              std::string(text, sizeof text));

    // GERROR does not reset the record; a short variable is cut without a terminator.
    char shorter[10];
    for__gerror(shorter, sizeof shorter);
    EXPECT_EQ("error dur", std::string(shorter, sizeof shorter).substr(0, 9));
    EXPECT_EQ('i', shorter[9]);

    unit->file_name = nullptr;
    ASSERT_EQ(0u, remove_unit(17));
    // The unit is gone: its file name is empty.
    for__gerror(text, sizeof text);
    EXPECT_STREQ("error during read, unit 17, file \r\n", text);
}

TEST(Gerror, RunTimeLibraryErrorNumberGivesThatLibrarysText) {
    fail_with_iostat(9, "x", cond::read_error, 13);
    char text[32];
    for__gerror(text, sizeof text);
    EXPECT_STREQ("Permission denied", text);
    // A text that takes no unit and file is copied as it stands.
    fail_with_iostat(9, "x", cond::no_memory, 0);
    for__gerror(text, sizeof text);
    EXPECT_STREQ("insufficient virtual memory\r\n", text);
}

// A blank-padded CHARACTER variable's text without its trailing blanks.
template <size_t n>
std::string trimmed(const char (&variable)[n]) {
    std::string text(variable, n);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// IOMSG= receives the message of the condition shown, with the unit and the file the
// diagnostic names, even when the statement returned another number.
TEST(IoMessage, TextOfTheShownConditionBlankPadded) {
    lub block{};
    block.unit_number = 12;
    char name[] = "/data/table.bin";
    block.file_name = name;
    block.open_flags = open_flag::err_handled;
    ASSERT_EQ(31, for__io_error(io_action::none, cond::formatted_on_unformatted,
                                cond::mixed_access, &block));
    char text[96];
    for__io_message(31, 12, text, sizeof text);
    const std::string expected =
        "formatted I/O to unit open for unformatted transfers, unit 12, file /data/table.bin";
    EXPECT_EQ(expected + std::string(sizeof text - expected.size(), ' '),
              std::string(text, sizeof text));
    char shorter[9];
    for__io_message(31, 12, shorter, sizeof shorter);
    EXPECT_EQ("formatted", std::string(shorter, sizeof shorter));
}

TEST(IoMessage, EndOfFileTakenByEndAndAnUnnamedUnit) {
    fail_with_iostat(5, "in.dat", cond::end_of_file);
    char text[48];
    for__io_message(-1, 5, text, sizeof text);
    EXPECT_EQ("end-of-file during read, unit 5, file in.dat",
              trimmed(text));
    lub block{};
    block.unit_number = 8;
    block.open_flags = open_flag::err_handled;
    for__io_error(io_action::none, cond::read_error, cond::read_error, &block);
    for__io_message(39, 8, text, sizeof text);
    EXPECT_EQ("error during read, unit 8, file \"Unknown\"",
              trimmed(text));
}

// A statement that failed before it held its unit names the file "unknown", as its
// diagnostic does; so does a result that no error exit recorded for that unit.
TEST(IoMessage, FailureBeforeTheUnitNamesTheFileUnknown) {
    EXPECT_EQ(40, for__error_before_unit(cond::recursive_io, FOR_SF_ERR_HANDLED, 21));
    char text[64];
    for__io_message(40, 21, text, sizeof text);
    EXPECT_EQ("recursive I/O operation, unit 21, file unknown",
              trimmed(text));
    fail_with_iostat(3, "t.dat", cond::read_error);
    for__io_message(32, 99, text, sizeof text);
    EXPECT_EQ("invalid logical unit number, unit 99, file unknown",
              trimmed(text));
}

}  // namespace
}  // namespace vornmd
