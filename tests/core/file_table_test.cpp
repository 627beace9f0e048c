// The table of open files: shared nodes, reference counts, ordered chains and the one
// node of every console unit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zizidi/core/for_lub_mgt.hpp"

namespace vornmd {
namespace {

struct Unit {
    lub block;
    explicit Unit(const char* name, int32_t klass = device_class::fmt_seq_file) {
        std::memset(&block, 0, sizeof block);
        block.file_name = const_cast<char*>(name);
        block.device_class = klass;
    }
};

TEST(FileTable, UnitsOnOneNameShareANodeUntilTheLastLeaves) {
    Unit a("/tmp/vornmd-shared.dat"), b("/tmp/vornmd-shared.dat");
    ASSERT_EQ(0u, register_file(&a.block));
    ASSERT_EQ(0u, register_file(&b.block));
    ASSERT_NE(nullptr, a.block.node);
    EXPECT_EQ(a.block.node, b.block.node);
    EXPECT_EQ(2u, a.block.node->ref_count);
    EXPECT_STREQ("/tmp/vornmd-shared.dat", a.block.node->name);
    EXPECT_NE(a.block.file_name, a.block.node->name);  // the node keeps its own copy
    EXPECT_EQ(file_name_bucket("/tmp/vornmd-shared.dat"), a.block.node->bucket);
    file_node* node = a.block.node;
    unregister_file(&a.block);
    EXPECT_EQ(nullptr, a.block.node);
    EXPECT_EQ(1u, node->ref_count);
    unregister_file(&b.block);
    EXPECT_EQ(nullptr, b.block.node);
    // The node is gone: registering again starts a new count.
    Unit c("/tmp/vornmd-shared.dat");
    ASSERT_EQ(0u, register_file(&c.block));
    EXPECT_EQ(1u, c.block.node->ref_count);
    unregister_file(&c.block);
}

TEST(FileTable, NamesAreComparedExactly) {
    Unit lower("/tmp/case.dat"), upper("/TMP/CASE.DAT");
    ASSERT_EQ(0u, register_file(&lower.block));
    ASSERT_EQ(0u, register_file(&upper.block));
    EXPECT_NE(lower.block.node, upper.block.node);
    unregister_file(&lower.block);
    unregister_file(&upper.block);
}

TEST(FileTable, ConsoleNamesShareTheConsoleOutputNode) {
    Unit con("con", device_class::fmt_seq_device), conout("CONOUT$");
    ASSERT_EQ(0u, register_file(&con.block));
    ASSERT_EQ(0u, register_file(&conout.block));
    EXPECT_EQ(con.block.node, conout.block.node);
    EXPECT_STREQ("CONOUT$", con.block.node->name);
    EXPECT_EQ(2u, con.block.node->ref_count);
    // "CON" on a unit that is not a console device is an ordinary name.
    Unit file("CON", device_class::fmt_seq_file);
    ASSERT_EQ(0u, register_file(&file.block));
    EXPECT_NE(con.block.node, file.block.node);
    // "CONIN$" joins only when its handle is a character device; a handle of none is not.
    Unit conin("CONIN$", device_class::fmt_seq_device);
    conin.block.os_handle = plat::no_handle;
    ASSERT_EQ(0u, register_file(&conin.block));
    EXPECT_NE(con.block.node, conin.block.node);
    for (Unit* u : {&con, &conout, &file, &conin}) unregister_file(&u->block);
}

TEST(FileTable, NamesOfOneBucketKeepAscendingOrder) {
    // Find three names that land in one bucket.
    std::string names[3];
    uint32_t target = file_name_bucket("/data/run-0.dat");
    names[0] = "/data/run-0.dat";
    int found = 1;
    for (int i = 1; found < 3 && i < 200000; ++i) {
        std::string candidate = "/data/run-" + std::to_string(i) + ".dat";
        if (file_name_bucket(candidate.c_str()) == target) names[found++] = candidate;
    }
    ASSERT_EQ(3, found);
    Unit a(names[2].c_str()), b(names[0].c_str()), c(names[1].c_str());
    for (Unit* u : {&a, &b, &c}) ASSERT_EQ(0u, register_file(&u->block));
    // Walk from any node back to the head, then forward: names ascend.
    file_node* node = a.block.node;
    while (node->prev != nullptr) node = node->prev;
    std::string previous;
    int count = 0;
    for (; node != nullptr; node = node->next) {
        if (node->bucket != target) continue;
        EXPECT_LT(previous, std::string(node->name));
        previous = node->name;
        ++count;
    }
    EXPECT_GE(count, 3);
    // Removing the middle name keeps the chain linked.
    unregister_file(&c.block);
    EXPECT_EQ(0u, register_file(&c.block));
    for (Unit* u : {&a, &b, &c}) unregister_file(&u->block);
}

TEST(FileTable, HashSpreadsOverTheWholeTable) {
    // Long names differ only beyond their first bytes; the bucket must still depend on them.
    const std::string prefix = "/a/very/long/directory/name/that/is/shared/by/all/files/";
    bool seen[file_table_buckets] = {};
    int distinct = 0;
    for (int i = 0; i < 2000; ++i) {
        uint32_t b = file_name_bucket((prefix + std::to_string(i)).c_str());
        ASSERT_LT(b, static_cast<uint32_t>(file_table_buckets));
        if (!seen[b]) ++distinct;
        seen[b] = true;
    }
    EXPECT_GT(distinct, 300);
    EXPECT_LT(file_name_bucket(""), static_cast<uint32_t>(file_table_buckets));
}

}  // namespace
}  // namespace vornmd
