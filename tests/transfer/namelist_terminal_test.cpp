// NAMELIST READ on a terminal: "?" typed at the console lists the group's names on the TYPE
// unit before the READ waits for more; the group typed then is read (on a pseudo-terminal).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/terminal.hpp"
#include "transfer/namelist_support.hpp"

namespace vornmd::test {
namespace {

// NAMELIST /G/ I, J;  READ (5, NML=G);  PRINT the values (status 3 after an error)
void read_group() {
    int32_t i = 1, j = 2;
    Group g("G");
    g.var("I").i4(&i);
    g.var("J").i4(&j);
    g.end();
    if (for_read_seq_nml(g.frame(), 5, FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES, g.desc(),
                         g.addr()) != 0)
        _exit(3);
    std::printf("read I=%d J=%d\n", i, j);
    std::fflush(stdout);
}

TEST(NamelistTerminal, QueryListsTheNamesAndTheReadWaitsForTheGroup) {
    Terminal t;
    ASSERT_TRUE(start_on_terminal(read_group, &t));
    const char query[] = "?\n";
    ASSERT_EQ(static_cast<ssize_t>(sizeof query - 1), write(t.master, query, sizeof query - 1));
    // The terminal turns each line feed into CR LF, so a record's CR LF arrives as CR CR LF.
    std::string seen = read_until(t.master, " /\r\r\n", "", 10000);
    EXPECT_NE(std::string::npos, seen.find(" &G\r\r\n I,\r\r\n J\r\r\n /\r\r\n")) << seen;
    int status = 0;
    EXPECT_EQ(0, waitpid(t.pid, &status, WNOHANG)) << "the READ did not wait for the group";
    const char group[] = "&G J = 9 /\n";
    ASSERT_EQ(static_cast<ssize_t>(sizeof group - 1), write(t.master, group, sizeof group - 1));
    seen = read_until(t.master, "read I=1 J=9", seen, 10000);
    EXPECT_NE(std::string::npos, seen.find("read I=1 J=9")) << seen;
    status = finish_on_terminal(&t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace vornmd::test
