// The statement-start hook: a record left pending by one unit is completed before another
// statement on the same file goes on (a prompt shown before the READ that answers it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/tempdir.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

struct PendingRecord : ::testing::Test {
    test::TempDir dir;
    std::string path = dir.path("console.txt");
    plat::handle handle = plat::invalid_handle;
    lub* writer = nullptr;  // unit 31, WRITE (31,'(A,$)') 'prompt'
    lub* reader = nullptr;  // unit 32, on the same file

    lub* connect(int32_t unit) {
        lub* block = nullptr;
        EXPECT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::open));
        block->open_flags |= open_flag::connected | open_flag::formatted | open_flag::sequential;
        block->device_class = device_class::fmt_seq_file;
        block->record_type = record_type::stream_lf;
        block->carriage_control = carriage::list;
        block->os_handle = handle;
        block->record_length = 132;
        block->buffer_size = 256;
        block->buffer_base = static_cast<uint8_t*>(std::calloc(1, 256));
        block->file_name = const_cast<char*>(path.c_str());
        block->record_number = 1;
        EXPECT_EQ(0u, register_file(block));
        EXPECT_EQ(0u, release_unit(unit, false));
        return block;
    }

    void SetUp() override {
        handle = plat::open_file(path.c_str(), plat::access::read | plat::access::write, plat::share::both,
                                 plat::creation::create_always, plat::attribute::normal);
        ASSERT_TRUE(plat::is_valid(handle));
        writer = connect(31);
        reader = connect(32);
        ASSERT_EQ(writer->node, reader->node);
        // The writer leaves its record pending, as a prompt does.
        begin_formatted_record(writer);
        std::memcpy(writer->record_cursor, "prompt", 6);
        writer->record_cursor += 6;
        writer->option_flags |= option_flag::position_asis;
        writer->node->record_pending = 1;
        writer->node->pending_writer = writer;
    }

    void TearDown() override {
        for (lub* block : {writer, reader}) {
            if (block == nullptr) continue;
            unregister_file(block);
            std::free(block->buffer_base);
            remove_unit(block->unit_number);
        }
        plat::close_handle(handle);
    }
};

TEST_F(PendingRecord, AnotherStatementOnTheFileCompletesItFirst) {
    lub* block = nullptr;
    // READ (32,*) answer
    ASSERT_EQ(0u, acquire_unit(32, &block, nullptr, statement_kind::read));
    EXPECT_EQ(0, writer->node->record_pending);
    EXPECT_EQ(2, writer->record_number);
    EXPECT_EQ(0u, writer->option_flags & option_flag::position_asis);
    release_unit(32, false);
    // The record framing is the output layer's; the record itself must be in the file.
    EXPECT_EQ(0u, test::read_file(path).rfind("prompt", 0)) << test::read_file(path);
}

TEST_F(PendingRecord, StatementsThatOnlyLookLeaveItPending) {
    struct Case {
        int32_t unit;
        uint8_t kind;
    };
    // INQUIRE, removal and GERROR on either unit, and the pending writer's own next
    // formatted WRITE, which continues the same record.
    const Case cases[] = {
        {32, statement_kind::inquire}, {32, statement_kind::gerror},
        {31, statement_kind::inquire}, {31, statement_kind::write_seq_fmt},
    };
    for (const Case& c : cases) {
        lub* block = nullptr;
        ASSERT_EQ(0u, acquire_unit(c.unit, &block, nullptr, c.kind));
        EXPECT_EQ(1, writer->node->record_pending) << c.unit << " kind " << int(c.kind);
        release_unit(c.unit, false);
    }
    EXPECT_EQ(1, writer->record_number);
    EXPECT_EQ("", test::read_file(path));
    // A formatted WRITE on the other unit does complete it.
    lub* block = nullptr;
    ASSERT_EQ(0u, acquire_unit(32, &block, nullptr, statement_kind::write_seq_fmt));
    EXPECT_EQ(0, writer->node->record_pending);
    release_unit(32, false);
    EXPECT_EQ(0u, test::read_file(path).rfind("prompt", 0)) << test::read_file(path);
}

TEST_F(PendingRecord, UnformattedUnitsAreNotConcerned) {
    reader->open_flags &= ~open_flag::formatted;
    lub* block = nullptr;
    ASSERT_EQ(0u, acquire_unit(32, &block, nullptr, statement_kind::read));
    EXPECT_EQ(1, writer->node->record_pending);
    release_unit(32, false);
}

}  // namespace
}  // namespace vornmd

namespace vornmd {
namespace {

// WRITE (31,'(A,$)') under FORTRAN carriage control, then a READ on the same file: the
// prompt is written as a record that does not end its line.
TEST_F(PendingRecord, FortranPromptIsWrittenWithoutEndingItsLine) {
    writer->carriage_control = carriage::fortran;
    begin_formatted_record(writer);
    uint8_t* control = fortran_control_byte(writer);
    *control = ' ';
    writer->record_cursor = control + 1;
    std::memcpy(writer->record_cursor, "name? ", 6);
    writer->record_cursor += 6;
    writer->option_flags |= option_flag::nonadvancing_pending;
    lub* block = nullptr;
    ASSERT_EQ(0u, acquire_unit(32, &block, nullptr, statement_kind::read));
    release_unit(32, false);
    EXPECT_EQ(0u, writer->option_flags & option_flag::nonadvancing_pending);
    std::string written = test::read_file(path);
    EXPECT_NE(std::string::npos, written.find("name? ")) << written;
    EXPECT_EQ(std::string::npos, written.find_first_of("\r\n")) << written;
}

}  // namespace
}  // namespace vornmd
