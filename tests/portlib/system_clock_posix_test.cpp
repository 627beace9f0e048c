// Setting the clock and packed times against the system itself on POSIX: a process without
// the system-time capability is refused by the kernel, and packed times follow the summer
// time rules of the TZ zone.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

#include "support/child.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// Removes the system-time capability from this process for good (effective and permitted)
// and confirms it is gone.
bool drop_system_time_capability() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const uint32_t bit = 1u << (CAP_SYS_TIME % 32);
    data[CAP_SYS_TIME / 32].effective &= ~bit;
    data[CAP_SYS_TIME / 32].permitted &= ~bit;
    data[CAP_SYS_TIME / 32].inheritable &= ~bit;
    if (syscall(SYS_capset, &header, data) != 0) return false;
    __user_cap_data_struct check[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, check) != 0) return false;
    return (check[CAP_SYS_TIME / 32].effective & bit) == 0 && (check[CAP_SYS_TIME / 32].permitted & bit) == 0;
}

TEST(SetTimSystem, TheKernelRefusesAProcessWithoutTheCapability) {
    // The clock is only ever asked to take the time it already shows, and only once the
    // capability is certainly gone, so the machine's clock is never changed.
    test::child_result r = test::run_child([] {
        if (!drop_system_time_capability()) {
            std::printf("capability still held\n");
            return;
        }
        int16_t hour, minute, second, hundredths;
        GETTIM(&hour, &minute, &second, &hundredths);
        plat::set_last_error(0);
        const int32_t set = SETTIM(&hour, &minute, &second, &hundredths);
        std::printf("%d %u\n", set, plat::last_error());
        int16_t year, month, day;
        GETDAT(&year, &month, &day);
        std::printf("%d\n", SETDAT(&year, &month, &day));
    });
    EXPECT_EQ("0 1314\n0\n", r.out);
    EXPECT_EQ(0, r.exit_code);
}

TEST(PackTimeSystem, SummerTimeByTheZonesRules) {
    // US Eastern time: five hours west of UTC in winter, four in summer.
    test::child_result r = test::run_child([] {
        const int16_t fields[][6] = {{2001, 7, 4, 12, 0, 0}, {2001, 1, 15, 12, 0, 0}};
        for (const auto& f : fields) {
            int32_t packed = 0;
            PACKTIMEQQ(&packed, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
            std::array<int16_t, 6> back{};
            UNPACKTIMEQQ(&packed, &back[0], &back[1], &back[2], &back[3], &back[4], &back[5]);
            std::printf("%d %d-%d-%d %d:%d:%d\n", packed, back[0], back[1], back[2], back[3], back[4], back[5]);
        }
    }, test::with_env({{"TZ", "EST5EDT,M3.2.0,M11.1.0"}}));
    EXPECT_EQ("994262400 2001-7-4 12:0:0\n979578000 2001-1-15 12:0:0\n", r.out);
}

}  // namespace
}  // namespace vornmd
