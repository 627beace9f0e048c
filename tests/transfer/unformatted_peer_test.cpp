// Interoperability with another compiler's unformatted sequential files: a peer program
// built with gfortran at test time writes files the library reads, and reads files the
// library writes, in little- and big-endian order.
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

// Cuts `__FILE__` at its last "/transfer/" and appends the Fortran source, so
// .../tests/transfer/x.cpp gives .../tests/fortran_peer/peer.f90. The path follows this source's
// place in the tree: moving either file means changing this line.
std::string peer_source() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/transfer/")) + "/fortran_peer/peer.f90";
}

// Builds the peer in dir; false when no gfortran is installed.
bool build_peer(const TempDir& dir, std::string* program) {
    if (std::system("gfortran --version > /dev/null 2>&1") != 0) return false;
    *program = dir.path("peer");
    // The single quotes keep a path with spaces as one shell argument.
    const std::string command = "gfortran -o '" + *program + "' '" + peer_source() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

// Collects the command's standard output until end of file. The exit status is dropped and a
// failed popen gives an empty string, so a caller notices a failure only through the text.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Only the pointer is kept, so `order` must outlive the returned keys; the callers pass string
// literals. With no FORM word here, open_unit adds UNFORMATTED itself.
OpenKeys order_spec(const char* order) { return OpenKeys{{{open_key::convert, order}}}; }

TEST(UnformattedPeer, FilesOfTheOtherCompiler) {
    TempDir dir;
    std::string peer;
    if (!build_peer(dir, &peer)) GTEST_SKIP() << "gfortran is not installed";

    // One run of the peer writes the files for both byte orders, so it comes before the loop.
    ASSERT_EQ(0, std::system(("'" + peer + "' write '" + dir.path() + "'").c_str()));
    for (const char* order : {"LITTLE_ENDIAN", "BIG_ENDIAN"}) {
        SCOPED_TRACE(order);
        const std::string name = std::string(order) == "BIG_ENDIAN" ? "peer_be.dat" : "peer_le.dat";
        ASSERT_EQ(0, open_unit(10, dir.path(name), order_spec(order)));
        // READ (10) n, x, text
        int32_t n = 0;
        double x = 0;
        char text[4] = {};
        Items r1;
        r1.i4(&n).r8(&x).chars(text).end();
        ASSERT_EQ(0, read_seq(10, r1));
        EXPECT_EQ(42, n);
        EXPECT_EQ(3.25, x);
        // `text` has no room for a terminating null, hence the explicit length.
        EXPECT_EQ("peer", std::string(text, 4));
        // READ (10) a
        std::vector<int32_t> a(1000);
        Items r2;
        r2.array(a.data(), a.size()).end();
        ASSERT_EQ(0, read_seq(10, r2));
        for (int i = 0; i < 1000; ++i) ASSERT_EQ((i + 1) * 3, a[i]);
        // READ (10); READ (10) k, z
        Items r3;
        // An empty item list still consumes one record. Without this READ the next one would meet
        // the empty record instead of k and z.
        r3.end();
        ASSERT_EQ(0, read_seq(10, r3));
        int64_t k = 0;
        std::complex<float> z;
        Items r4;
        r4.i8(&k).c8(&z).end();
        ASSERT_EQ(0, read_seq(10, r4));
        EXPECT_EQ(-7, k);
        // 1.5 and -2.0, like 3.25 above, are exact in binary, so plain equality holds.
        EXPECT_EQ(std::complex<float>(1.5f, -2.0f), z);
        close_plain(10);
    }
}

TEST(UnformattedPeer, FilesForTheOtherCompiler) {
    TempDir dir;
    std::string peer;
    if (!build_peer(dir, &peer)) GTEST_SKIP() << "gfortran is not installed";

    for (const char* order : {"LITTLE_ENDIAN", "BIG_ENDIAN"}) {
        const std::string name = std::string(order) == "BIG_ENDIAN" ? "lib_be.dat" : "lib_le.dat";
        ASSERT_EQ(0, open_unit(10, dir.path(name), order_spec(order)));
        int32_t n = 42;
        double x = 3.25;
        std::vector<int32_t> a(1000);
        for (int i = 0; i < 1000; ++i) a[i] = (i + 1) * 3;
        int64_t k = -7;
        std::complex<float> z(1.5f, -2.0f);
        Items w1, w2, w3, w4;
        w1.i4(&n).r8(&x).chars("peer").end();
        w2.array(a.data(), a.size()).end();
        w3.end();
        w4.i8(&k).c8(&z).end();
        ASSERT_EQ(0, write_seq(10, w1));
        ASSERT_EQ(0, write_seq(10, w2));
        ASSERT_EQ(0, write_seq(10, w3));
        ASSERT_EQ(0, write_seq(10, w4));
        // Unit 10 is reused for the second byte order, and the peer opens the files only after
        // both are closed.
        ASSERT_EQ(0, close_plain(10));
    }
    // The peer prints one line per file, little-endian first; the comparison is exact, including
    // the padding blanks before the numbers.
    EXPECT_EQ("little_endian 42  3.250 peer 0 -7  1.50 -2.00\n"
              "big_endian 42  3.250 peer 0 -7  1.50 -2.00\n",
              run("'" + peer + "' read '" + dir.path() + "'"));
}

}  // namespace
}  // namespace vornmd
