// The main program of every test suite: it starts the library the way a compiled program
// does, then runs the tests.
#include <gtest/gtest.h>

#include "vornmd/vornmd.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for_rtl_init_(&argc, argv);
    return RUN_ALL_TESTS();
}
