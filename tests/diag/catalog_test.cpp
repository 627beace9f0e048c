// The message catalog: its size and order, the line ends of its texts, spot texts and prefixes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zizidi/diag/message_catalog.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {
namespace {

// The strict less-than between neighbours proves both claims at once: a duplicate fails it just as
// a misplaced entry does. Conditions compare as unsigned values, so the severity in the top two
// bits sorts ahead of the number.
TEST(Catalog, HoldsEveryConditionOnceInAscendingOrderEachTextEndingCrLf) {
    const message_catalog& catalog = the_catalog();
    ASSERT_EQ(386u, catalog.count);
    for (uint32_t i = 0; i < catalog.count; ++i) {
        if (i > 0) {
            EXPECT_LT(catalog.conditions[i - 1], catalog.conditions[i]) << "entry " << i;
        }
        // Bits 16 to 29 must be clear, leaving severity in the top two bits and the number in the
        // low sixteen: 0xC0000018 is severity 3, number 24.
        EXPECT_EQ(0u, catalog.conditions[i] & 0x3FFF0000u) << std::hex << catalog.conditions[i];
        std::string text = catalog.texts[i];
        // Stops here on a shorter text, since size() - 2 would wrap around and substr would throw.
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ("\r\n", text.substr(text.size() - 2)) << text;
        EXPECT_EQ(std::string::npos, text.substr(0, text.size() - 2).find_first_of("\r\n")) << text;
        EXPECT_EQ(catalog.texts[i], catalog_text(catalog.conditions[i]));
    }
}

TEST(Catalog, SpotTexts) {
    struct spot {
        for_status condition;
        const char* text;
    };
    // Texts come back with their format placeholders unfilled. Two conditions may share one text,
    // as 0x4000005F and 0x4000010B do.
    const spot spots[] = {
        {0xC0000018u, "end-of-file during read, unit %d, file %s\r\n"},
        {0x4000003Au, "format syntax error at or near %.*s\r\n"},
        {0xC0000098u, "unresolved contention for Orvane Fortran RTL global resource\r\n"},
        {0xC000028Fu, "Using Casement is illegal in console application\r\n"},
        {0xC00002F7u, "Illegal subcript in namelist input record\r\n"},
        {0x00000000u, "operation completed successfully\r\n"},
        {0x8000003Fu, "output conversion error, unit %d, file %s\r\n"},
        {0xC0000008u, "internal consistency check failure, file %s, line %d\r\n"},
        {0x4000005Fu, "floating point conversion failed\r\n"},
        {0x4000010Bu, "floating point conversion failed\r\n"},
    };
    for (const spot& s : spots) {
        const char* text = catalog_text(s.condition);
        ASSERT_NE(nullptr, text) << std::hex << s.condition;
        EXPECT_STREQ(s.text, text);
    }
}

TEST(Catalog, LookupMatchesTheWholeValueIncludingSeverity) {
    EXPECT_EQ(nullptr, catalog_text(0x80000018u));  // 24 exists only as a severe condition
    EXPECT_EQ(nullptr, catalog_text(0xC0000007u));  // no entry 7
    // Differs from the existing 0xC0000018 only in bit 16, so a lookup that masked off the middle
    // bits would wrongly find entry 24.
    EXPECT_EQ(nullptr, catalog_text(0xC0010018u));
    EXPECT_STREQ("Message not found\n", message_not_found);
}

TEST(Catalog, SeverityPrefixes) {
    struct prefix_case {
        for_status condition;
        const char* prefix;
    };
    // Severity 1 alone does not settle the prefix: 0x40000191 and 0x40000195 give info, 0x40000192
    // and 0x40000196 warning. Severity 0 adds no word after the program name.
    const prefix_case cases[] = {
        {0x00000190u, "zizidi"},          {0x40000191u, "zizidi: info"},
        {0x40000192u, "zizidi: warning"}, {0x40000196u, "zizidi: warning"},
        {0x40000195u, "zizidi: info"},    {0x80000193u, "zizidi: error"},
        {0xC0000018u, "zizidi: severe"},  {0xC0001839u, "zizidi: severe"},
    };
    for (const prefix_case& c : cases)
        EXPECT_STREQ(c.prefix, severity_prefix(c.condition)) << std::hex << c.condition;
}

}  // namespace
}  // namespace vornmd
