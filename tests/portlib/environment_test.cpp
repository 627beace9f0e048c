// Environment variables, the command-line arguments, the error mode and the configuration
// query.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "portlib/port_support.hpp"
#include "support/child.hpp"
#include "support/env.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd::test {
namespace {

int32_t get_env(const std::string& name, CharVar& value) {
    return GETENVQQ(name.data(), length_of(name), value.data(), value.length());
}
int32_t set_env(const std::string& text) { return SETENVQQ(text.data(), length_of(text)); }

TEST(Environment, NamesAreUpperCased) {
    // SETENVQQ('path=x') sets PATH; GETENVQQ('Path', value) finds it (in a child: it is PATH).
    child_result r = run_child([] {
        EXPECT_EQ(1, set_env("path=x"));
        CharVar value(8);
        EXPECT_EQ(1, get_env("Path", value));
        EXPECT_EQ("x" + std::string(7, ' '), value.bytes);
        const char* real = std::getenv("PATH");
        EXPECT_TRUE(real != nullptr && std::string(real) == "x");
        // SETENVQQ('path=') removes it.
        EXPECT_EQ(1, set_env("Path="));
        clear_indicator();
        EXPECT_EQ(0, get_env("PATH", value));
        EXPECT_EQ(ENOENT, GETLASTERRORQQ());
        EXPECT_EQ(nullptr, std::getenv("PATH"));
    });
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

TEST(Environment, ValueLongerThanTheVariable) {
    ScopedEnv variable("VORNMD_PORT_LONG", "0123456789abcdef");
    CharVar value(10);
    // The whole length comes back; the variable holds what fits.
    EXPECT_EQ(16, get_env("vornmd_port_long  ", value));
    EXPECT_EQ("0123456789", value.bytes);
    // The value keeps its own case; only the name is upper-cased.
    EXPECT_EQ(1, set_env("vornmd_port_long=Mixed Case"));
    CharVar mixed(12);
    EXPECT_EQ(10, get_env("VORNMD_PORT_LONG", mixed));
    EXPECT_EQ("Mixed Case  ", mixed.bytes);
}

TEST(Environment, SettingWithoutANameFails) {
    for (const char* text : {"no equals sign", "=value", "   "}) {
        clear_indicator();
        EXPECT_EQ(0, set_env(text)) << text;
        EXPECT_EQ(EINVAL, GETLASTERRORQQ()) << text;
    }
    CharVar value(4);
    clear_indicator();
    EXPECT_EQ(0, get_env("VORNMD_PORT_NEVER_SET", value));
    EXPECT_EQ(ENOENT, GETLASTERRORQQ());
}

constexpr const char* arguments_scenario = "VORNMD_TEST_ARGUMENTS_SCENARIO";

// When this binary is started for the scenario: the count, then each argument after the
// program's name as GETARG gives it, with its status, and one past the last.
__attribute__((constructor)) void arguments_scenario_run() {
    if (std::getenv(arguments_scenario) == nullptr) return;
    for_rtl_init_(nullptr, nullptr);
    const int32_t count = NARGS();
    std::printf("%d", count);
    for (int16_t n = 1; n <= count; ++n) {
        char buffer[12];
        int16_t status = 0;
        GETARG(&n, buffer, sizeof buffer, &status);
        std::printf(" %d[%.*s]", status, static_cast<int>(sizeof buffer), buffer);
    }
    // An absent status is passed over.
    const int16_t first = 1;
    char unused[4];
    GETARG(&first, unused, sizeof unused, nullptr);
    std::fflush(stdout);
    std::_Exit(0);
}

TEST(Arguments, CountAndEachArgumentCutOrPadded) {
    child_options opts;
    opts.env = {{arguments_scenario, "1"}};
    child_result r = run_child(
        [] { run_this_program_instead({"first arg", "say \"hi\"", "longer than twelve"}); }, opts);
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("4 9[first arg   ] 8[say \"hi\"    ] 18[longer than ] -1[            ]", r.out);
}

TEST(ErrorMode, TrueShowsTheSystemsDialogsFalseReturnsTheErrors) {
    const uint32_t saved = plat::get_error_mode();
    // SETERRORMODEQQ(.FALSE.) then SETERRORMODEQQ(.TRUE.): SEM_FAILCRITICALERRORS on, off.
    const int32_t no = 0, yes = 1, yes_in_first_byte_only = 0x0100 | 0x01;
    SETERRORMODEQQ(&no);
    EXPECT_EQ(1u, plat::get_error_mode() & 1u);
    SETERRORMODEQQ(&yes);
    EXPECT_EQ(0u, plat::get_error_mode() & 1u);
    SETERRORMODEQQ(&no);
    SETERRORMODEQQ(&yes_in_first_byte_only);
    EXPECT_EQ(0u, plat::get_error_mode() & 1u);
    plat::set_error_mode(saved);
    EXPECT_EQ(0, GETCONFIGQQ());
    _FFunusedqq();
}

}  // namespace
}  // namespace vornmd::test
